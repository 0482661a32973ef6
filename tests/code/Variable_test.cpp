#include "code/Variable_Class.h"

#include "code/Script_Context.h"
#include "code/Variable_Main.h"
#include "runner/foundation/Support_Stream.h"
#include "tests/code/Code_World.h"

namespace {

class Variables : public WorldTest {};

std::string Text(const RValue& v) { return v.kind == vkReal ? Num(v.val) : "'" + v.str + "'"; }

TEST_F(Variables, RowsGrowWithZeros) {
  CVariableList list;
  list.SetVar(100000, 5, Code_Real(3));
  RValue v;
  ASSERT_TRUE(list.GetVar(100000, 0, v));  // created with the simple value 0
  EXPECT_EQ(Text(v), "0");
  for (int i = 1; i < 5; ++i) {
    ASSERT_TRUE(list.GetVar(100000, i, v));
    EXPECT_EQ(Text(v), "0");
  }
  ASSERT_TRUE(list.GetVar(100000, 5, v));
  EXPECT_EQ(Text(v), "3");
  EXPECT_FALSE(list.GetVar(100000, 6, v));
  EXPECT_FALSE(list.GetVar(100000, 32000, v));  // row 1 does not exist
  EXPECT_FALSE(list.GetVar(100000, -1, v));
  EXPECT_FALSE(list.GetVar(100001, 0, v));
  list.Init(100000);  // an existing variable is left alone
  ASSERT_TRUE(list.GetVar(100000, 5, v));
  EXPECT_EQ(Text(v), "3");
  // many variables stay reachable by id
  for (int id = 100000; id < 101000; ++id) list.SetVar(id, 0, Code_Real(id));
  for (int id = 100000; id < 101000; ++id) {
    ASSERT_TRUE(list.GetVar(id, 0, v));
    EXPECT_EQ(v.val, id);
  }
  CVariableList copy;
  copy.Assign(list);
  list.Clear();
  EXPECT_FALSE(list.GetVar(100500, 0, v));
  ASSERT_TRUE(copy.GetVar(100000, 5, v));
  EXPECT_EQ(Text(v), "3");
}

TEST_F(Variables, VariablesKeepTheirPlaceAndOrderAsTheListOutgrowsItsOwnStorage) {
  CVariableList list;
  std::vector<RVariable*> made;
  for (int32_t id = 100020; id > 100000; --id) {  // ids in falling order: order is creation order
    made.push_back(&list.Obtain(id));
    made.back()->simplevalue = Code_Real(id);
  }
  const uint64_t epoch = list.Epoch();
  CVariableList copy(list);
  EXPECT_NE(copy.Epoch(), epoch);
  for (size_t n = 0; n < made.size(); ++n) {
    const int32_t id = 100020 - static_cast<int32_t>(n);
    EXPECT_EQ(list.Locate(id), made[n]);  // never moved
    EXPECT_EQ(&list.Item(static_cast<int32_t>(n)), made[n]);
    EXPECT_EQ(copy.Item(static_cast<int32_t>(n)).ind, id);
    ASSERT_NE(copy.Locate(id), nullptr);
    EXPECT_EQ(copy.Locate(id)->simplevalue.val, id);
  }
  EXPECT_EQ(list.Epoch(), epoch);
  list.Clear();
  EXPECT_NE(list.Epoch(), epoch);
  EXPECT_EQ(list.Locate(100020), nullptr);
  list.Obtain(100003);  // the storage serves again after a clear
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Item(0).ind, 100003);
}

TEST_F(Variables, ReusedRowsAndCopiedElements) {
  {
    CVariableList gone;  // its rows are handed to later arrays
    for (int i = 1; i < 100; ++i) gone.SetVar(100000, i, Code_String("x"));
  }
  CVariableList list;
  list.SetVar(100001, 3, Code_Real(1));
  RValue v;
  for (int i = 1; i < 3; ++i) {
    ASSERT_TRUE(list.GetVar(100001, i, v));
    EXPECT_EQ(Text(v), "0");
  }
  EXPECT_FALSE(list.GetVar(100001, 4, v));
  list.SetVar(100001, 2, Code_String("s"));
  CVariableList copy;
  copy.Assign(list);
  list.SetVar(100001, 2, Code_Real(4));  // a string element turns real; the copy keeps its own
  ASSERT_TRUE(list.GetVar(100001, 2, v));
  EXPECT_EQ(Text(v), "4");
  ASSERT_TRUE(copy.GetVar(100001, 2, v));
  EXPECT_EQ(Text(v), "'s'");
}

TEST_F(Variables, StreamRoundTripAndDamage) {
  CVariableList list;
  list.SetVar(100007, 0, Code_String("h\xC3\xA9llo"));
  list.SetVar(100003, 32002, Code_Real(2.5));
  list.SetVar(100003, 1, Code_String("one"));
  list.SetVar(100009, 0, Code_Real(-1));
  CStream stream;
  list.SaveToStream(stream);
  const int64_t size = stream.Size();

  stream.SetPosition(0);
  CVariableList loaded;
  ASSERT_TRUE(loaded.LoadFromStream(stream));
  EXPECT_EQ(stream.Position(), size);
  ASSERT_EQ(loaded.Count(), 3);
  EXPECT_EQ(loaded.Item(0).ind, 100007);  // stream order is creation order
  EXPECT_EQ(loaded.Item(1).ind, 100003);
  RValue v;
  ASSERT_TRUE(loaded.GetVar(100007, 0, v));
  EXPECT_EQ(Text(v), "'h\xC3\xA9llo'");
  ASSERT_TRUE(loaded.GetVar(100003, 32002, v));
  EXPECT_EQ(Text(v), "2.5");
  ASSERT_TRUE(loaded.GetVar(100003, 1, v));
  EXPECT_EQ(Text(v), "'one'");
  ASSERT_TRUE(loaded.GetVar(100003, 32001, v));
  EXPECT_EQ(Text(v), "0");

  // a bad version, an impossible count and a cut stream all fail and leave the list empty
  auto damaged = [&](int64_t at, int32_t value, int64_t cut) {
    CStream bad;
    list.SaveToStream(bad);
    if (at >= 0) {
      bad.SetPosition(at);
      bad.WriteInteger(value);
    }
    if (cut >= 0) bad.SetSize(cut);
    bad.SetPosition(0);
    CVariableList target;
    target.SetVar(100001, 0, Code_Real(1));
    bool ok = target.LoadFromStream(bad);
    return ok ? -1 : target.Count();
  };
  EXPECT_EQ(damaged(0, 439, -1), 0);      // version
  EXPECT_EQ(damaged(4, 1 << 30, -1), 0);  // variable count
  EXPECT_EQ(damaged(4, -1, -1), 0);
  EXPECT_EQ(damaged(-1, 0, size - 3), 0);  // cut inside the last record
  EXPECT_EQ(damaged(8 + (4 + 16 + 6 + 4) + (4 + 16), 1 << 30, -1),
            0);  // rows of the second variable
}

TEST_F(Variables, GlobalsBlockKeepsValuesAndFlags) {
  Variable_DeclareGlobal(100002);
  Variable_DeclareGlobal(115000);  // beyond the flags: they grow to id - 99000
  Variable_SetGlobal(100002, 3, Code_Real(8));
  CStream stream;
  Variable_SaveGlobals(stream);
  Variable_InitGlobals();
  EXPECT_FALSE(Variable_IsDeclaredGlobal(100002));
  stream.SetPosition(0);
  ASSERT_TRUE(Variable_LoadGlobals(stream));
  EXPECT_TRUE(Variable_IsDeclaredGlobal(100002));
  EXPECT_TRUE(Variable_IsDeclaredGlobal(115000));
  EXPECT_FALSE(Variable_IsDeclaredGlobal(115001));
  EXPECT_FALSE(Variable_IsDeclaredGlobal(99999));
  RValue v;
  ASSERT_TRUE(Variable_GetGlobal(100002, 3, v));
  EXPECT_EQ(v.val, 8);
  ASSERT_TRUE(Variable_GetGlobal(115000, 0, v));  // declared globals exist with 0

  CStream older;
  older.WriteInteger(699);
  older.SetPosition(0);
  EXPECT_FALSE(Variable_LoadGlobals(older));
  EXPECT_FALSE(Variable_GetGlobal(100002, 3, v));
}

double Stored = 0;
bool GetStored(CInstance*, int32_t index, RValue& v) {
  v = Code_Real(Stored + index);
  return true;
}
bool SetStored(CInstance*, int32_t, const RValue& v) {
  Stored = v.val;
  return true;
}

double RealStored(CInstance*) { return Stored; }

TEST_F(Variables, BuiltInRowsGoThroughTheirRoutines) {
  const int32_t rw = Variable_AddBuiltIn("stored", GetStored, SetStored, true);
  const int32_t ro = Variable_AddBuiltIn("readonly", GetStored, SetStored, false);
  // A row whose getter always gives a real is read through its real routine in operators too.
  Variable_AddBuiltIn("realstored", GetStored, SetStored, true, RealStored);
  EXPECT_EQ(
      Run("realstored = 3 return realstored * 2 + realstored + other.realstored + realstored[1]"),
      "16");
  EXPECT_EQ(Variable_FindBuiltIn("stored"), rw);
  EXPECT_EQ(Variable_FindBuiltIn("nothing"), -1);
  EXPECT_EQ(Variable_GetBuiltInName(ro), "readonly");
  EXPECT_EQ(Variable_GetBuiltInName(Script().Variable_BuiltInCount), "<unknown built-in variable>");
  EXPECT_EQ(Code_Variable_GetId("stored"), rw);
  EXPECT_EQ(Run("stored = 4 return stored[2]"), "6");
  EXPECT_EQ(Run("readonly = 1"), "error@1: Cannot assign to the variable");
  EXPECT_EQ(Stored, 4);
  while (Script().Variable_BuiltInCount < Variable_BuiltInMax)
    Variable_AddBuiltIn("filler", nullptr, nullptr, false);
  EXPECT_EQ(Variable_AddBuiltIn("one_too_many", nullptr, nullptr, false), 0);
}

TEST_F(Variables, InstanceCacheFindsIdsAfterChanges) {
  TestInstance* a = room.Add(5, 100010);
  TestInstance* b = room.Add(5, 100011);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(Variable_FindInstance(100010), AsInstance(a));
    EXPECT_EQ(Variable_FindInstance(100011), AsInstance(b));
  }
  room.instances.erase(room.instances.begin() + 2);  // a leaves; b moves into its place
  EXPECT_EQ(Variable_FindInstance(100010), nullptr);
  EXPECT_EQ(Variable_FindInstance(100011), AsInstance(b));

  // A changed instance: the marked old one and its live replacement share the id until the
  // step ends; the cached old one gives way to the replacement.
  b->marked = true;
  EXPECT_EQ(Variable_FindInstance(100011), AsInstance(b));  // the only one with the id
  TestInstance* changed = room.Add(5, 100011);
  EXPECT_EQ(Variable_FindInstance(100011), AsInstance(changed));
  b->marked = false;
}

}  // namespace
