// The multiplayer message's wire form, the queue of received messages and the shared values,
// without a session.
#include <gtest/gtest.h>

#include <cstring>

#include "media/DPlay_Low.h"
#include "media/DPlay_Shared.h"
#include "media/Media_Context.h"

namespace {

// Checks the byte layout of a message, the queue that holds received messages by sender, and the
// table of shared values. Encode and Mess build the inputs, and decoding is tested against both
// fixed bytes and encoded ones. The queue and the table are global and draw on one byte budget in
// Media(), so tests empty what they use. Nothing here opens a session, which is why the shared
// calls are given a null one.
std::vector<uint8_t> Encode(const TMess& m) {
  // One buffer serves all calls; the return copies the used bytes out, so an earlier result
  // survives the next call.
  static TMessBuffer buffer;
  uint32_t size = 0;
  MP_Mess_Encode(m, size, buffer);
  return std::vector<uint8_t>(buffer.begin(), buffer.begin() + size);
}

TMess Mess(bool ismessage, int32_t id, RValue value, uint32_t player = 0) {
  TMess m;
  m.player = player;
  m.ismessage = ismessage;
  m.messid = id;
  m.val = std::move(value);
  return m;
}

// Discarding for sender 0 empties the queue for all senders. It is done on both sides of a test,
// so neither leftovers from before nor messages from here can shift the counts.
class DPlayQueue : public ::testing::Test {
 protected:
  void SetUp() override { MP_Queue_Discard(0); }
  void TearDown() override { MP_Queue_Discard(0); }
};

}  // namespace

TEST(DPlayMess, WireFormVectors) {
  struct Case {
    TMess m;
    std::vector<uint8_t> bytes;
  };
  // The layout is one byte for ismessage, four for the id, one for the kind, then either an 8-byte
  // real or a 4-byte length and the text without a terminator. Numbers go low byte first: 1000000
  // is 0x0F4240, sent as 40 42 0F 00, and -2 as FE FF FF FF.
  const Case cases[] = {
      {Mess(true, 7, Code_Real(2.5)), {1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x40}},
      {Mess(true, 7, Code_String("abc")), {1, 7, 0, 0, 0, 1, 3, 0, 0, 0, 'a', 'b', 'c'}},
      {Mess(false, 1000000, Code_Real(-1)),
       {0, 0x40, 0x42, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0xBF}},
      {Mess(true, -2, Code_String("")), {1, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(c.m), c.bytes);
    TMess back;
    // A marker value: decoding must leave the player as the caller set it.
    back.player = 99;
    ASSERT_TRUE(MP_Mess_Decode(c.bytes.data(), uint32_t(c.bytes.size()), back));
    EXPECT_EQ(back.player, 99u);  // not on the wire
    EXPECT_EQ(back.ismessage, c.m.ismessage);
    EXPECT_EQ(back.messid, c.m.messid);
    EXPECT_EQ(back.val.kind, c.m.val.kind);
    EXPECT_EQ(back.val.val, c.m.val.val);
    EXPECT_EQ(back.val.str, c.m.val.str);
  }
  // Any byte but 0 at offset 5 means a string.
  std::vector<uint8_t> text = {1, 0, 0, 0, 0, 0x80, 1, 0, 0, 0, 'z'};
  TMess back;
  ASSERT_TRUE(MP_Mess_Decode(text.data(), uint32_t(text.size()), back));
  EXPECT_EQ(back.val.kind, 1);
  EXPECT_EQ(back.val.str, "z");
}

TEST(DPlayMess, LongTextsAreCutTo32000Bytes) {
  std::string text(40000, 'q');
  // Marks the last byte that may be kept, so a cut one byte too early would show.
  text[31999] = 'e';
  std::vector<uint8_t> bytes = Encode(Mess(true, 1, Code_String(text)));
  // 6 bytes of header, 4 of length and 32000 of text.
  ASSERT_EQ(bytes.size(), 32010u);
  TMess back;
  ASSERT_TRUE(MP_Mess_Decode(bytes.data(), uint32_t(bytes.size()), back));
  EXPECT_EQ(back.val.str, text.substr(0, 32000));
}

TEST(DPlayMess, TruncatedAndForgedMessagesAreRefused) {
  // Stands in the target before each decode, to show that a refused message does not overwrite its
  // text.
  TMess kept = Mess(true, 5, Code_String("kept"));
  for (const TMess& m : {Mess(true, 7, Code_Real(2.5)), Mess(false, 3, Code_String("abc"))}) {
    std::vector<uint8_t> bytes = Encode(m);
    // Tries each shorter length from 0 up: the real message has 14 bytes, the text one 6 + 4 + 3 =
    // 13.
    for (size_t n = 0; n < bytes.size(); n++) {
      TMess back = kept;
      EXPECT_FALSE(MP_Mess_Decode(bytes.data(), uint32_t(n), back)) << "cut at " << n;
      EXPECT_EQ(back.val.str, "kept");
    }
    // The length must match exactly, so one byte too many is refused as well.
    bytes.push_back(0);
    TMess back;
    EXPECT_FALSE(MP_Mess_Decode(bytes.data(), uint32_t(bytes.size()), back)) << "trailing byte";
  }
  // A length field past what arrived or beyond 32000 is no message, whatever follows it.
  std::vector<uint8_t> forged = {1, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 'a'};
  TMess back;
  EXPECT_FALSE(MP_Mess_Decode(forged.data(), uint32_t(forged.size()), back));
  // All 32001 bytes of text are present and agree with the length field, so only the 32000 limit
  // can refuse this message.
  std::vector<uint8_t> over(10 + 32001, 'x');
  // The count of 10 is given because the literal contains zero bytes. 32001 is 0x7D01, sent as 01
  // 7D 00 00.
  std::memcpy(over.data(), "\x01\x00\x00\x00\x00\x01\x01\x7d\x00\x00", 10);  // L = 32001
  EXPECT_FALSE(MP_Mess_Decode(over.data(), uint32_t(over.size()), back));
}

TEST_F(DPlayQueue, TakesInArrivalOrderBySender) {
  // The two senders alternate, so the queue holds 10, 20, 11, 21, 12, 22.
  for (int i = 0; i < 3; i++) {
    MP_Queue_Append(Mess(true, 10 + i, Code_Real(i), 5));
    MP_Queue_Append(Mess(true, 20 + i, Code_Real(i), 6));
  }
  EXPECT_EQ(MP_Queue_Count(0), 6);
  EXPECT_EQ(MP_Queue_Count(6), 3);
  EXPECT_EQ(MP_Queue_Count(-1), 0);
  TMess m;
  EXPECT_FALSE(MP_Queue_Take(-6, m));
  ASSERT_TRUE(MP_Queue_Take(6, m));  // the oldest of that sender; older ones of 5 stay
  EXPECT_EQ(m.messid, 20);
  ASSERT_TRUE(MP_Queue_Take(0, m));
  EXPECT_EQ(m.messid, 10);
  ASSERT_TRUE(MP_Queue_Take(0, m));
  EXPECT_EQ(m.messid, 11);
  // Messages 10 and 11 are gone, which leaves only 12 from sender 5.
  EXPECT_EQ(MP_Queue_Count(5), 1);
  MP_Queue_Discard(6);
  EXPECT_EQ(MP_Queue_Count(0), 1);
  ASSERT_TRUE(MP_Queue_Take(0, m));
  EXPECT_EQ(m.messid, 12);
  EXPECT_FALSE(MP_Queue_Take(0, m));
}

TEST_F(DPlayQueue, AFullQueueDropsNewMessagesUntilOneIsTaken) {
  for (int i = 0; i < kMP_QueueSize; i++) MP_Queue_Append(Mess(true, i, Code_Real(i), 1));
  // When the queue is full the newcomer is lost, not the oldest message, so sender 2 has nothing
  // waiting.
  MP_Queue_Append(Mess(true, -1, Code_Real(0), 2));
  EXPECT_EQ(MP_Queue_Count(2), 0);
  EXPECT_EQ(MP_Queue_Count(0), kMP_QueueSize);
  TMess m;
  ASSERT_TRUE(MP_Queue_Take(1, m));
  EXPECT_EQ(m.messid, 0);
  MP_Queue_Append(Mess(true, -2, Code_Real(0), 2));  // compacts first, then has room
  EXPECT_EQ(MP_Queue_Count(2), 1);
  EXPECT_EQ(MP_Queue_Count(0), kMP_QueueSize);
  // Making room must keep the order: 1 is now the oldest, and -2 sits behind the rest of sender
  // 1's messages.
  ASSERT_TRUE(MP_Queue_Take(0, m));
  EXPECT_EQ(m.messid, 1);
  ASSERT_TRUE(MP_Queue_Take(2, m));
  EXPECT_EQ(m.messid, -2);
}

TEST(DPlayShared, IndicesOutsideTheTableAndUnsentWrites) {
  MP_Shared_Clear();
  // A read outside the table leaves its target alone, which this text makes visible.
  RValue v = Code_String("untouched");
  MP_Shared_Read(nullptr, 0, kMP_SharedMaxIndex + 1, v);
  EXPECT_EQ(v.str, "untouched");
  MP_Shared_Read(nullptr, 0, -1, v);
  EXPECT_EQ(v.str, "untouched");
  MP_Shared_Read(nullptr, 0, 12, v);  // never written: real 0
  EXPECT_EQ(v.kind, 0);
  EXPECT_EQ(v.val, 0);
  EXPECT_FALSE(MP_Shared_Write(nullptr, 0, kMP_SharedMaxIndex + 1, Code_Real(1)));
  // The index is valid here, but a write that cannot be sent must not change the table either, as
  // the read below confirms.
  EXPECT_FALSE(MP_Shared_Write(nullptr, 0, 3, Code_Real(1)));  // nowhere to send it
  MP_Shared_Read(nullptr, 0, 3, v);
  EXPECT_EQ(v.val, 0);
  // Store fills the table without sending, so it needs no session. The highest index is itself
  // usable; one past it is ignored.
  MP_Shared_Store(kMP_SharedMaxIndex, Code_String("last"));
  MP_Shared_Store(kMP_SharedMaxIndex + 1, Code_String("ignored"));
  MP_Shared_Read(nullptr, 0, kMP_SharedMaxIndex, v);
  EXPECT_EQ(v.str, "last");
  MP_Shared_Clear();
}

TEST_F(DPlayQueue, ReceivedTextsAndSharedValuesHaveABudget) {
  RMedia& md = Media();
  MP_Shared_Clear();
  // Has to start at zero, otherwise the later checks for zero would count bytes from elsewhere.
  ASSERT_EQ(md.MP_ReceivedBytes, 0u);
  const std::string text(32000, 't');
  // A place that held a text and then a real gives both back when taken.
  MP_Queue_Append(Mess(true, 1, Code_String(text), 5));
  TMess m;
  ASSERT_TRUE(MP_Queue_Take(0, m));
  MP_Queue_Append(Mess(true, 2, Code_Real(1), 5));
  ASSERT_TRUE(MP_Queue_Take(0, m));
  EXPECT_EQ(md.MP_ReceivedBytes, 0u);
  // Received shared texts are kept until the budget is spent; a real in a text's place frees it.
  const int64_t fits = int64_t(kMP_ReceivedBudget / (text.size() + sizeof(RValue)));
  // Each text costs its 32000 bytes plus the size of an RValue. Indices 0 to fits - 1 use up the
  // budget, and the ten stores after them are refused.
  for (int64_t i = 0; i < fits + 10; i++) MP_Shared_Store(i, Code_String(text));
  RValue v;
  MP_Shared_Read(nullptr, 0, fits - 1, v);
  EXPECT_EQ(v.str, text);
  MP_Shared_Read(nullptr, 0, fits, v);
  EXPECT_EQ(v.kind, 0);  // refused: still the real 0
  MP_Queue_Append(Mess(true, 3, Code_String(text), 5));
  EXPECT_EQ(MP_Queue_Count(0), 0);  // the queue shares the budget
  // Replacing the text at index 0 releases exactly one text's cost, so the store at index fits,
  // refused before, now succeeds.
  MP_Shared_Store(0, Code_Real(2));
  MP_Shared_Store(fits, Code_String(text));
  MP_Shared_Read(nullptr, 0, fits, v);
  EXPECT_EQ(v.str, text);
  // Clearing the table gives everything back.
  MP_Shared_Clear();
  EXPECT_EQ(md.MP_ReceivedBytes, 0u);
}
