// DTR flow control on a serial line, with the modem-control lines that a pseudo-terminal lacks
// played by the test: the line raises DTR as it opens, holds what it writes while the other end
// keeps DSR low, and drops DTR while the game has more received than it may keep.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <mutex>

#include "platform/dplay/DPlay_Internal.h"
#include "platform/dplay/DPlay_Testing.h"
#include "tests/platform/DPlay_TestHelp.h"
#include "tests/platform/DPlay_TestLine.h"

namespace {

const TDPGuid kGame = DP_NamedGuid("line-game");

// The modem-control lines of the test: DSR as the test sets it, and every change of DTR.
struct TLines {
  std::mutex lock;
  bool dsr = false;
  std::vector<bool> dtr;  // raised (true) or dropped, in order

  bool Request(unsigned long request, int& bits) {
    std::lock_guard<std::mutex> hold(lock);
    if (request == TIOCMGET) {
      bits = dsr ? TIOCM_DSR : 0;
    } else if (bits & TIOCM_DTR) {
      dtr.push_back(request == TIOCMBIS);
    }
    return true;
  }
  std::vector<bool> Dtr() {
    std::lock_guard<std::mutex> hold(lock);
    return dtr;
  }
};

std::vector<uint8_t> SerialAddress(const std::string& device, uint32_t flow) {
  std::vector<uint8_t> com;
  for (uint32_t v : {1u, 115200u, 0u, 0u, flow}) DP_PutU32(com, v);
  return DPTest_Compound({{kDPAID_ServiceProvider, 16, kDPSP_Serial.data()},
                          {kDPAID_ComPort, uint32_t(com.size()), com.data()},
                          {kDPAID_ComDevice, uint32_t(device.size() + 1), device.c_str()}});
}

// The other end of the line, played on the pseudo-terminal's master: frames it writes, and the
// frames that come to it.
class TLineEnd {
 public:
  explicit TLineEnd(int master) : master_(master) {}
  // Queues a frame and writes what the line takes now.
  void Send(const TDPFrame& f) {
    std::vector<uint8_t> bytes = DPWire_Serial(f);
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    Write();
  }
  void Write() {
    while (done_ < out_.size()) {
      ssize_t n = write(master_, out_.data() + done_, out_.size() - done_);
      if (n <= 0) break;
      done_ += size_t(n);
    }
  }
  size_t Unwritten() const { return out_.size() - done_; }
  // The frames that have come since the last call.
  std::vector<TDPFrame> Take() {
    uint8_t chunk[4096];
    for (ssize_t n; (n = read(master_, chunk, sizeof chunk)) > 0;)
      in_.insert(in_.end(), chunk, chunk + n);
    std::vector<TDPFrame> frames;
    TDPSerialReader reader{[&](const uint8_t* body, size_t size) {
                             TDPFrame f;
                             if (DPWire_Decode(body, size, f)) frames.push_back(f);
                             return true;
                           },
                           [](uint16_t, bool) {}};
    in_.erase(in_.begin(),
              in_.begin() + std::ptrdiff_t(DPWire_SerialSplit(in_.data(), in_.size(), reader)));
    return frames;
  }

 private:
  int master_;
  std::vector<uint8_t> out_, in_;
  size_t done_ = 0;
};

}  // namespace

TEST(DPlayLine, DtrFlowHoldsWritesForDsrAndDropsDtrWhileTheGameIsFull) {
  TLines lines;
  DP_Test_SetModemLines(
      [&](int, unsigned long request, int& bits) { return lines.Request(request, bits); });
  TPty pty;
  ASSERT_TRUE(pty.Open());
  TDirectPlay host;
  std::vector<uint8_t> address = SerialAddress(pty.path, 3);
  ASSERT_EQ(host.InitializeConnection(address.data(), uint32_t(address.size()), 0), kDP_Ok);
  EXPECT_EQ(lines.Dtr(), std::vector<bool>{true});  // raised as the line opens
  const TDPId host_id = DPTest_Create(host, kGame, "Leitung");
  ASSERT_NE(host_id, 0u);

  // With DSR low the host's answer waits; once DSR rises, it comes.
  TLineEnd end(pty.master);
  TDPFrame ask;
  ask.kind = kFrame_EnumRequest;
  ask.application = kGame;
  ask.nonce = 9;
  end.Send(ask);
  DPTest_Settle(300);
  EXPECT_TRUE(end.Take().empty());
  {
    std::lock_guard<std::mutex> hold(lines.lock);
    lines.dsr = true;
  }
  TDPFrame reply;
  ASSERT_TRUE(DPTest_Until([&] {
    for (const TDPFrame& f : end.Take())
      if (f.kind == kFrame_EnumReply) reply = f;
    return reply.kind == kFrame_EnumReply;
  }));
  EXPECT_EQ(reply.nonce, 9u);

  // Joined with a player, the other end sends more than the host game may keep untaken: the
  // line drops DTR, and raises it again once the game takes its messages.
  TDPFrame join;
  join.kind = kFrame_Join;
  join.application = reply.application;
  join.instance = reply.instance;
  end.Send(join);
  TDPFrame create;
  create.kind = kFrame_CreatePlayer;
  create.nonce = 1;
  create.name = "Ende";
  end.Send(create);
  TDPId id = 0;
  ASSERT_TRUE(DPTest_Until([&] {
    for (const TDPFrame& f : end.Take())
      if (f.kind == kFrame_PlayerCreated && f.result == kDP_Ok) id = f.id;
    return id != 0;
  }));
  TDPFrame message;
  message.kind = kFrame_Message;
  message.id = id;
  message.to = host_id;
  message.data.assign(kDP_MaxMessage, 'm');
  const size_t messages = kDP_InboxLimit / kDP_MaxMessage + 20;
  size_t queued = 0;
  EXPECT_TRUE(DPTest_Until(
      [&] {
        for (; queued < messages && end.Unwritten() < 65536; queued++) {
          message.seq = uint32_t(queued + 1);
          end.Send(message);
        }
        end.Write();
        end.Take();
        return lines.Dtr().size() >= 2;
      },
      60000));
  EXPECT_EQ(lines.Dtr(), (std::vector<bool>{true, false}));
  for (int i = 0; i < 50; i++) EXPECT_EQ(DPTest_Receive(host).result, kDP_Ok);
  EXPECT_TRUE(DPTest_Until([&] { return lines.Dtr().size() >= 3; }));
  std::vector<bool> dtr = lines.Dtr();
  dtr.resize(3);  // what waits on the line may fill the game again
  EXPECT_EQ(dtr, (std::vector<bool>{true, false, true}));
  host.Close();
  DP_Test_SetModemLines({});
}
