#pragma once
// Performing events and running their action lists. An event is looked up in the object and its
// ancestors (collisions also against the other object's ancestors); the event context is saved,
// set and restored around each run. The flat list gets its structure while it runs: blocks,
// else, repeat, exit and questions. Everything here does nothing, or stops at once, while a room
// change is pending.
#include <cstddef>
#include <cstdint>
#include <vector>

class CAction;
class CEvent;
class CInstance;
class CRoom;

// Returned by the list walker: stop this list (exit, past the end, or a pending change).
inline constexpr int32_t Event_EndMarker = 10000000;

// The event as defined for object objind or its ancestors, on self with other.
void Event_PerformObject(CInstance* self, CInstance* other, int32_t objind, int32_t etype,
                         int32_t enumb);
// Nothing for a nil self; else the event of self's own object.
void Event_Perform(CInstance* self, CInstance* other, int32_t etype, int32_t enumb);

// Event (etype, enumb) for instance after instance, each as its own other, as Event_Perform
// does it: the event is looked up once for each object, and again after the event lists were
// rebuilt (an event added, a parent changed) or the object list changed (an object deleted).
class CEventPerformer {
 public:
  CEventPerformer(int32_t etype, int32_t enumb) : p_etype(etype), p_enumb(enumb) {}
  void Perform(CInstance* inst);
  // Perform for the instances at 0 ... count - 1 of object objind's list in room, the count read
  // once, null and marked ones passed over. While nothing changes, the instances still of objind
  // run their event in one setting of the event's context.
  void PerformListed(const CRoom& room, int32_t objind);
  // False when no object finds the event, so that Perform does nothing for any instance; looks
  // the event up for every object.
  bool Any();

 private:
  struct RFound {
    CEvent* event = nullptr;
    const CAction* plain = nullptr;  // the event's first action when it is plain code
    int32_t defobj = -1;
    bool known = false;
  };
  // Neither the lists were rebuilt nor the objects changed since the entries were made.
  inline bool Current() const;
  // The entry of objind while the entries are current and it is known; nullptr else.
  inline const RFound* Known(size_t objind) const;
  // Forgets what was found once the lists were rebuilt or the objects changed.
  inline void Refresh();
  [[gnu::noinline]] void Forget();
  // Perform's way when the event is to be looked up first.
  [[gnu::noinline]] void PerformAfresh(CInstance* inst);
  const RFound& Found(size_t objind);
  inline void Run(CInstance* inst, const RFound& found);
  // Run in the event's context as it is already set.
  inline void RunEvent(CInstance* inst, const RFound& found);
  // PerformListed from position i on, for a found event, until the lists or objects change or
  // the count is reached; the next position.
  int32_t RunListed(const CRoom& room, int32_t objind, int32_t i, int32_t n, const RFound& found);
  int32_t p_etype, p_enumb;
  uint64_t p_version = 0, p_objects = 0;
  std::vector<RFound> p_found;  // by object index, made on the first instance
  bool p_scanned = false;       // every object's entry known, and p_any told
  bool p_any = false;
};
// Every non-marked active instance of the room, each as its own other, in array order;
// instances added meanwhile are not visited.
void Event_PerformAll(CRoom& room, int32_t etype, int32_t enumb);
// One moment (by its position in the list) of time line tlind.
void Event_PerformTimeLine(CInstance* self, CInstance* other, int32_t tlind, int32_t momentind);

// The walker: each runs from the action at index i and returns the next index to run, or the
// end marker.
int32_t Event_ExecuteAction(CInstance* self, CInstance* other, CEvent& event, int32_t i);
int32_t Event_ExecuteNormal(CInstance* self, CInstance* other, CEvent& event, int32_t i);
int32_t Event_ExecuteQuestion(CInstance* self, CInstance* other, CEvent& event, int32_t i);
int32_t Event_ExecuteRepeat(CInstance* self, CInstance* other, CEvent& event, int32_t i);
int32_t Event_ExecuteBlock(CInstance* self, CInstance* other, CEvent& event, int32_t i);
// The index after the action at i with what it governs (a question or repeat with its action or
// block; a block up to its end).
int32_t Event_SkipAction(const CEvent& event, int32_t i);
int32_t Event_SkipBlock(const CEvent& event, int32_t i);

// One action: a function (built-in, script or extension) with its evaluated arguments, or code
// that sees them as argument0 ... argument7.
void Action_Execute(CInstance* self, CInstance* other, const CAction& action);
void Action_ExecuteCode(CInstance* self, CInstance* other, const CAction& action);
// The answer of a question action, negated when act_isnot; false for one that runs nothing.
bool Action_Question(CInstance* self, CInstance* other, const CAction& action);
bool Action_QuestionCode(CInstance* self, CInstance* other, const CAction& action);
