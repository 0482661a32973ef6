/*
 * Gives game scripts six kinds of container, each structure known to the script by a number. A row
 * of DS_BuiltIns joins a script name to a routine and its argument count, and most rows use
 * DS_Method, which finds the structure from argument 0, converts the remaining arguments to a
 * member function's parameter types and turns its result into a script value. Creating,
 * destroying, copying, reading and the grid operations with an operation code have routines of
 * their own. The routines share one slot table per class, and an id that finds nothing ends in an
 * error before any structure is touched.
 */
#include "functions/Function_Data_Structures.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "code/Code_Function.h"
#include "functions/Function_Main.h"
#include "functions/Support_Data_Structures.h"
#include "runner/foundation/Support_Stream.h"

namespace {

using Args = RValue*;

// One text serves all six classes, so it names neither the class nor the id.
const char* const kNoStructure = "Data structure with index does not exist.";
const char* const kDamagedText = "Data structure text is damaged or incomplete.";
const char* const kGridTooLarge = "Not enough memory for a grid of that size.";

// The structures of one class by id. A destroyed structure leaves its slot empty, and the next
// creation takes the lowest empty slot; the count of slots only grows.
template <class T>
class TDS_Table {
 public:
  // A negative id, one past the end and one whose slot was emptied all give nullptr, so callers
  // need a single test. The pointer survives a later Add, because growing the vector moves only
  // the owning pointers; it ends with Delete or Clear.
  T* Get(int32_t id) const {
    return id >= 0 && id < Count() ? slots_[static_cast<size_t>(id)].get() : nullptr;
  }
  // Takes ownership and returns the id. With structures 0, 1 and 2 and number 1 destroyed, the
  // next call returns 1 and the one after it 3, so an id a script kept after destroying its
  // structure can later reach a newer one.
  int32_t Add(std::unique_ptr<T> ds) {
    for (size_t k = 0; k < slots_.size(); ++k)
      if (!slots_[k]) {
        slots_[k] = std::move(ds);
        return static_cast<int32_t>(k);
      }
    slots_.push_back(std::move(ds));
    return Count() - 1;
  }
  // The id is not checked here: the caller must have found the structure first, as DS_Destroy
  // does. The slot is emptied, not erased, since erasing would shift the ids of the structures
  // behind it.
  void Delete(int32_t id) { slots_[static_cast<size_t>(id)].reset(); }
  void Clear() { slots_.clear(); }

 private:
  int32_t Count() const { return static_cast<int32_t>(slots_.size()); }
  std::vector<std::unique_ptr<T>> slots_;
};

// The game's structures, this file's own: only the ds_ built-ins below reach them by id, and
// Function_Data_Structures_Clear (the layer's reset) frees them.
TDS_Table<CDS_Stack> DS_Stacks;
TDS_Table<CDS_Queue> DS_Queues;
TDS_Table<CDS_List> DS_Lists;
TDS_Table<CDS_Map> DS_Maps;
TDS_Table<CDS_Priority> DS_Priorities;
TDS_Table<CDS_Grid> DS_Grids;

// Declared without a body, so using a class that has no specialisation below fails the build
// instead of quietly creating a further table.
template <class T>
TDS_Table<T>& DS_Table();
template <>
TDS_Table<CDS_Stack>& DS_Table() {
  return DS_Stacks;
}
template <>
TDS_Table<CDS_Queue>& DS_Table() {
  return DS_Queues;
}
template <>
TDS_Table<CDS_List>& DS_Table() {
  return DS_Lists;
}
template <>
TDS_Table<CDS_Map>& DS_Table() {
  return DS_Maps;
}
template <>
TDS_Table<CDS_Priority>& DS_Table() {
  return DS_Priorities;
}
template <>
TDS_Table<CDS_Grid>& DS_Table() {
  return DS_Grids;
}

// Kept out of the built-ins' own code, which it would only make longer.
[[gnu::cold, gnu::noinline]] void DS_Missing(RValue& r) { Function_Error(r, kNoStructure); }

// The structure whose id is the argument; nullptr after the error when there is none.
template <class T>
[[gnu::always_inline]] inline T* DS_Find(const RValue& id, RValue& r) {
  // The id is rounded like other integer arguments, so 1.8 finds structure 2.
  T* ds = DS_Table<T>().Get(Arg_Int(id));
  if (!ds) [[unlikely]]
    DS_Missing(r);
  return ds;
}

// The structures whose ids are arguments 0 and 1 (possibly the same); both nullptr after the
// error when either does not exist.
template <class T>
std::pair<T*, T*> DS_Find_Pair(Args a, RValue& r) {
  // Both lookups are made before either is tested, so a call in which both ids are missing still
  // reports one error.
  T* ds = DS_Table<T>().Get(Arg_Int(a[0]));
  T* source = DS_Table<T>().Get(Arg_Int(a[1]));
  if (ds && source) return {ds, source};
  DS_Missing(r);
  return {nullptr, nullptr};
}

// Grid sizes and coordinates: rounded, halves to even, as 64-bit integers.
int64_t Arg_Int64(const RValue& v) { return Round_Int64(Arg_Real(v)); }

// An argument read as a method's parameter: values as they are, positions rounded, grid sizes
// and coordinates rounded to 64 bits, disk centres and radii as reals, flags from 0.5 up.
template <class P>
decltype(auto) Arg_As(const RValue& v) {
  using D = std::remove_cvref_t<P>;
  // An RValue parameter receives a reference to the argument itself, not a copy; this works
  // because the argument array outlives the method call.
  if constexpr (std::is_same_v<D, RValue>)
    return (v);
  else if constexpr (std::is_same_v<D, bool>)
    return Arg_Bool(v);
  else if constexpr (std::is_same_v<D, int32_t>)
    return Arg_Int(v);
  else if constexpr (std::is_same_v<D, int64_t>)
    return Arg_Int64(v);
  else {
    // A parameter of some other type stops the build here instead of being converted through
    // Arg_Real unnoticed.
    static_assert(std::is_same_v<D, double>);
    return Arg_Real(v);
  }
}

// A method's result as the built-in gives it: values as they are, texts as strings, truth and
// numbers as reals.
template <class R>
void Result_Of(RValue& r, R&& value) {
  using D = std::remove_cvref_t<R>;
  // Forwarding lets a result returned by value be moved, while one returned by const reference is
  // copied. Sizes and other integers end in the last branch as doubles.
  if constexpr (std::is_same_v<D, RValue>)
    r = std::forward<R>(value);
  else if constexpr (std::is_same_v<D, std::string>)
    Result_Text(r, std::forward<R>(value));
  else if constexpr (std::is_same_v<D, bool>)
    Result_Bool(r, value);
  else
    Result_Real(r, static_cast<double>(value));
}

// Splits a member function pointer's type into its class, result and parameters. The general form
// has no body, so only types matched by the specialisations below compile; a method marked
// noexcept has a different type and would need one of its own.
template <class M>
struct RMethod;
template <class T, class R, class... P>
struct RMethod<R (T::*)(P...)> {
  using Class = T;
  using Result = R;
  using Params = std::tuple<P...>;
};
// Takes the three aliases from the non-const form, so DS_Method treats a const method just like
// any other.
template <class T, class R, class... P>
struct RMethod<R (T::*)(P...) const> : RMethod<R (T::*)(P...)> {};

// The built-in that calls one method of the structure whose id is argument 0, with the arguments
// behind the id, and returns the method's result.
template <auto method>
void DS_Method(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  using M = RMethod<decltype(method)>;
  // The table is chosen by the class named in the pointer's type. A method inherited from a base
  // class would carry the base's name and ask for a table that does not exist.
  auto* ds = DS_Find<typename M::Class>(a[0], r);
  if (!ds) return;
  [&]<size_t... I>(std::index_sequence<I...>) {
    if constexpr (std::is_void_v<typename M::Result>)
      (ds->*method)(Arg_As<std::tuple_element_t<I, typename M::Params>>(a[I + 1])...);
    else
      Result_Of(r, (ds->*method)(Arg_As<std::tuple_element_t<I, typename M::Params>>(a[I + 1])...));
  }
  (std::make_index_sequence<std::tuple_size_v<typename M::Params>>{});
}

// Serves the classes that start empty. Grids need a size and may fail to get it, so Grid_Create
// makes them instead.
template <class T>
void DS_Create(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, DS_Table<T>().Add(std::make_unique<T>()));
}

// DS_Find's test meets the condition Delete relies on, as both convert the same argument.
// Destroying a structure twice reports an error the second time, unless its slot has been filled
// again meanwhile.
template <class T>
void DS_Destroy(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (DS_Find<T>(a[0], r)) DS_Table<T>().Delete(Arg_Int(a[0]));
}

// Argument 0 is the target and argument 1 the source. With equal ids Assign receives its own
// object as the source.
template <class T>
void DS_Copy(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  auto [ds, source] = DS_Find_Pair<T>(a, r);
  if (ds) ds->Assign(*source);
}

// A text with another class's header is ignored; a damaged one changes nothing and is reported.
template <class T>
void DS_Read(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  T* ds = DS_Find<T>(a[0], r);
  if (!ds) return;
  try {
    // Only EStreamError becomes a script error; an exception of another type passes through to the
    // caller.
    ds->ReadFromString(Arg_Text(a[1]));
  } catch (const EStreamError&) {
    Function_Error(r, kDamagedText);
  }
}

// Takes no id, so the precision is not a setting of one structure.
void DS_SetPrecision(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  DS_Set_Precision(Arg_Real(a[0]));
}

// A grid whose cells cannot be had is not made: -1.
void Grid_Create(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The grid stays owned by this local until it has its size. If Resize fails, it is freed on
  // return and no slot has been used.
  auto grid = std::make_unique<CDS_Grid>();
  if (!grid->Resize(Arg_Int64(a[0]), Arg_Int64(a[1]))) {
    Function_Error(r, kGridTooLarge);
    // Written after the error, so the result ends as -1 whatever the report does with r. Being
    // negative, it is an id that Get turns away.
    Result_Real(r, -1);
    return;
  }
  Result_Real(r, DS_Grids.Add(std::move(grid)));
}

// A missing grid reports only the missing structure: the && then skips Resize and with it the
// message about size.
void Grid_Resize(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  CDS_Grid* grid = DS_Find<CDS_Grid>(a[0], r);
  if (grid && !grid->Resize(Arg_Int64(a[1]), Arg_Int64(a[2]))) Function_Error(r, kGridTooLarge);
}

// Routines are stored as plain function pointers with a fixed signature, so the operation is built
// in as a template argument and each code has its own instance. The value in a[3] is passed on
// unconverted.
template <int32_t op>
void Grid_Cell(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (CDS_Grid* grid = DS_Find<CDS_Grid>(a[0], r))
    grid->Cell_Operation(op, Arg_Int64(a[1]), Arg_Int64(a[2]), a[3]);
}

// Four rounded coordinates follow the id and the value comes last, in a[5], which makes six
// arguments.
template <int32_t op>
void Grid_Region(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (CDS_Grid* grid = DS_Find<CDS_Grid>(a[0], r))
    grid->Region_Operation(op, Arg_Int64(a[1]), Arg_Int64(a[2]), Arg_Int64(a[3]), Arg_Int64(a[4]),
                           a[5]);
}

// Unlike cell coordinates, the three numbers before the value stay reals: a radius of 1.5 reaches
// the grid as 1.5.
template <int32_t op>
void Grid_Disk(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (CDS_Grid* grid = DS_Find<CDS_Grid>(a[0], r))
    grid->Disk_Operation(op, Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]), a[4]);
}

// The operation is called on the grid of argument 0 and reads the one of argument 1; both may be
// the same grid, so Grid_Operation can meet its own cells as the source.
template <int32_t op>
void Grid_Grid(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  auto [grid, source] = DS_Find_Pair<CDS_Grid>(a, r);
  if (grid)
    grid->Grid_Operation(op, *source, Arg_Int64(a[2]), Arg_Int64(a[3]), Arg_Int64(a[4]),
                         Arg_Int64(a[5]), Arg_Int64(a[6]), Arg_Int64(a[7]));
}

// Passed to the grid's operation methods as they are, so these numbers must agree with the codes
// those methods test for.
constexpr int32_t kSet = 1, kAdd = 2, kMultiply = 3;

// One row of the registration table.
struct RDS_BuiltIn {
  const char* name;
  TRoutine routine;
  // Counts the ids as well: ds_grid_set_grid_region has two ids and six coordinates, hence 8. The
  // routines index their arguments without looking at the count they are passed, so this number
  // must cover the highest index read.
  int32_t argnumb;
};

// In the order of registration.
const RDS_BuiltIn DS_BuiltIns[] = {
    {"ds_set_precision", DS_SetPrecision, 1},

    {"ds_stack_create", DS_Create<CDS_Stack>, 0},
    {"ds_stack_destroy", DS_Destroy<CDS_Stack>, 1},
    {"ds_stack_clear", DS_Method<&CDS_Stack::Clear>, 1},
    {"ds_stack_copy", DS_Copy<CDS_Stack>, 2},
    {"ds_stack_size", DS_Method<&CDS_Stack::Size>, 1},
    {"ds_stack_empty", DS_Method<&CDS_Stack::Empty>, 1},
    {"ds_stack_push", DS_Method<&CDS_Stack::Push>, 2},
    {"ds_stack_pop", DS_Method<&CDS_Stack::Pop>, 1},
    {"ds_stack_top", DS_Method<&CDS_Stack::Top>, 1},
    {"ds_stack_write", DS_Method<&CDS_Stack::WriteToString>, 1},
    {"ds_stack_read", DS_Read<CDS_Stack>, 2},

    {"ds_queue_create", DS_Create<CDS_Queue>, 0},
    {"ds_queue_destroy", DS_Destroy<CDS_Queue>, 1},
    {"ds_queue_clear", DS_Method<&CDS_Queue::Clear>, 1},
    {"ds_queue_copy", DS_Copy<CDS_Queue>, 2},
    {"ds_queue_size", DS_Method<&CDS_Queue::Size>, 1},
    {"ds_queue_empty", DS_Method<&CDS_Queue::Empty>, 1},
    {"ds_queue_enqueue", DS_Method<&CDS_Queue::Enqueue>, 2},
    {"ds_queue_dequeue", DS_Method<&CDS_Queue::Dequeue>, 1},
    {"ds_queue_head", DS_Method<&CDS_Queue::Head>, 1},
    {"ds_queue_tail", DS_Method<&CDS_Queue::Tail>, 1},
    {"ds_queue_write", DS_Method<&CDS_Queue::WriteToString>, 1},
    {"ds_queue_read", DS_Read<CDS_Queue>, 2},

    {"ds_list_create", DS_Create<CDS_List>, 0},
    {"ds_list_destroy", DS_Destroy<CDS_List>, 1},
    {"ds_list_clear", DS_Method<&CDS_List::Clear>, 1},
    {"ds_list_copy", DS_Copy<CDS_List>, 2},
    {"ds_list_size", DS_Method<&CDS_List::Size>, 1},
    {"ds_list_empty", DS_Method<&CDS_List::Empty>, 1},
    {"ds_list_add", DS_Method<&CDS_List::Add>, 2},
    {"ds_list_insert", DS_Method<&CDS_List::Insert>, 3},
    {"ds_list_replace", DS_Method<&CDS_List::Replace>, 3},
    {"ds_list_delete", DS_Method<&CDS_List::Delete>, 2},
    {"ds_list_find_index", DS_Method<&CDS_List::Find>, 2},
    {"ds_list_find_value", DS_Method<&CDS_List::GetValue>, 2},
    {"ds_list_sort", DS_Method<&CDS_List::Sort>, 2},
    {"ds_list_shuffle", DS_Method<&CDS_List::Shuffle>, 1},
    {"ds_list_write", DS_Method<&CDS_List::WriteToString>, 1},
    {"ds_list_read", DS_Read<CDS_List>, 2},

    {"ds_map_create", DS_Create<CDS_Map>, 0},
    {"ds_map_destroy", DS_Destroy<CDS_Map>, 1},
    {"ds_map_clear", DS_Method<&CDS_Map::Clear>, 1},
    {"ds_map_copy", DS_Copy<CDS_Map>, 2},
    {"ds_map_size", DS_Method<&CDS_Map::Size>, 1},
    {"ds_map_empty", DS_Method<&CDS_Map::Empty>, 1},
    {"ds_map_add", DS_Method<&CDS_Map::Add>, 3},
    {"ds_map_replace", DS_Method<&CDS_Map::Replace>, 3},
    {"ds_map_delete", DS_Method<&CDS_Map::Delete>, 2},
    {"ds_map_exists", DS_Method<&CDS_Map::Exists>, 2},
    {"ds_map_find_value", DS_Method<&CDS_Map::Find>, 2},
    {"ds_map_find_previous", DS_Method<&CDS_Map::FindPrevious>, 2},
    {"ds_map_find_next", DS_Method<&CDS_Map::FindNext>, 2},
    {"ds_map_find_first", DS_Method<&CDS_Map::FindFirst>, 1},
    {"ds_map_find_last", DS_Method<&CDS_Map::FindLast>, 1},
    {"ds_map_write", DS_Method<&CDS_Map::WriteToString>, 1},
    {"ds_map_read", DS_Read<CDS_Map>, 2},

    {"ds_priority_create", DS_Create<CDS_Priority>, 0},
    {"ds_priority_destroy", DS_Destroy<CDS_Priority>, 1},
    {"ds_priority_clear", DS_Method<&CDS_Priority::Clear>, 1},
    {"ds_priority_copy", DS_Copy<CDS_Priority>, 2},
    {"ds_priority_size", DS_Method<&CDS_Priority::Size>, 1},
    {"ds_priority_empty", DS_Method<&CDS_Priority::Empty>, 1},
    {"ds_priority_add", DS_Method<&CDS_Priority::Add>, 3},
    {"ds_priority_change_priority", DS_Method<&CDS_Priority::Change>, 3},
    {"ds_priority_find_priority", DS_Method<&CDS_Priority::Find>, 2},
    {"ds_priority_delete_value", DS_Method<&CDS_Priority::Delete>, 2},
    {"ds_priority_delete_min", DS_Method<&CDS_Priority::DeleteMin>, 1},
    {"ds_priority_find_min", DS_Method<&CDS_Priority::FindMin>, 1},
    {"ds_priority_delete_max", DS_Method<&CDS_Priority::DeleteMax>, 1},
    {"ds_priority_find_max", DS_Method<&CDS_Priority::FindMax>, 1},
    {"ds_priority_write", DS_Method<&CDS_Priority::WriteToString>, 1},
    {"ds_priority_read", DS_Read<CDS_Priority>, 2},

    {"ds_grid_create", Grid_Create, 2},
    {"ds_grid_destroy", DS_Destroy<CDS_Grid>, 1},
    {"ds_grid_copy", DS_Copy<CDS_Grid>, 2},
    {"ds_grid_resize", Grid_Resize, 3},
    {"ds_grid_width", DS_Method<&CDS_Grid::Width>, 1},
    {"ds_grid_height", DS_Method<&CDS_Grid::Height>, 1},
    {"ds_grid_clear", DS_Method<&CDS_Grid::Clear>, 2},
    {"ds_grid_set", Grid_Cell<kSet>, 4},
    {"ds_grid_add", Grid_Cell<kAdd>, 4},
    {"ds_grid_multiply", Grid_Cell<kMultiply>, 4},
    {"ds_grid_set_region", Grid_Region<kSet>, 6},
    {"ds_grid_add_region", Grid_Region<kAdd>, 6},
    {"ds_grid_multiply_region", Grid_Region<kMultiply>, 6},
    {"ds_grid_set_disk", Grid_Disk<kSet>, 5},
    {"ds_grid_add_disk", Grid_Disk<kAdd>, 5},
    {"ds_grid_multiply_disk", Grid_Disk<kMultiply>, 5},
    {"ds_grid_set_grid_region", Grid_Grid<kSet>, 8},
    {"ds_grid_add_grid_region", Grid_Grid<kAdd>, 8},
    {"ds_grid_multiply_grid_region", Grid_Grid<kMultiply>, 8},
    {"ds_grid_get", DS_Method<&CDS_Grid::Get_Cell>, 3},
    {"ds_grid_get_sum", DS_Method<&CDS_Grid::Get_Sum>, 5},
    {"ds_grid_get_max", DS_Method<&CDS_Grid::Get_Max>, 5},
    {"ds_grid_get_min", DS_Method<&CDS_Grid::Get_Min>, 5},
    {"ds_grid_get_mean", DS_Method<&CDS_Grid::Get_Mean>, 5},
    {"ds_grid_get_disk_sum", DS_Method<&CDS_Grid::Get_Disk_Sum>, 4},
    {"ds_grid_get_disk_max", DS_Method<&CDS_Grid::Get_Disk_Max>, 4},
    {"ds_grid_get_disk_min", DS_Method<&CDS_Grid::Get_Disk_Min>, 4},
    {"ds_grid_get_disk_mean", DS_Method<&CDS_Grid::Get_Disk_Mean>, 4},
    {"ds_grid_value_exists", DS_Method<&CDS_Grid::Value_Exists>, 6},
    {"ds_grid_value_x", DS_Method<&CDS_Grid::Value_X>, 6},
    {"ds_grid_value_y", DS_Method<&CDS_Grid::Value_Y>, 6},
    {"ds_grid_value_disk_exists", DS_Method<&CDS_Grid::Value_Disk_Exists>, 5},
    {"ds_grid_value_disk_x", DS_Method<&CDS_Grid::Value_Disk_X>, 5},
    {"ds_grid_value_disk_y", DS_Method<&CDS_Grid::Value_Disk_Y>, 5},
    {"ds_grid_shuffle", DS_Method<&CDS_Grid::Shuffle>, 1},
    {"ds_grid_write", DS_Method<&CDS_Grid::WriteToString>, 1},
    {"ds_grid_read", DS_Read<CDS_Grid>, 2},
};

}  // namespace

// Rows are added from top to bottom, so a row inserted in the middle moves every later built-in to
// another position in the function table.
void Function_Data_Structures_Register() {
  for (const RDS_BuiltIn& b : DS_BuiltIns) Code_Function_Add(b.name, b.routine, b.argnumb);
}

// Ids that a script kept from before find nothing until new structures take those numbers again.
void Function_Data_Structures_Clear() {
  DS_Stacks.Clear();
  DS_Queues.Clear();
  DS_Lists.Clear();
  DS_Maps.Clear();
  DS_Priorities.Clear();
  DS_Grids.Clear();
}
