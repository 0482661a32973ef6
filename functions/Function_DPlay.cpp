/*
 * Gives scripts the mplay_ functions by binding each name to a thin handler over the MP_
 * multiplayer layer. A handler converts its script arguments with the Arg_ helpers, calls the
 * layer, and stores the answer in r through a Result_ helper. No state is kept here: connection
 * kind and session state are read from Media(), and the rest comes from the MP_ calls. Nothing
 * here checks that a connection or session exists first, so a call made out of order goes straight
 * through to the layer. Function_DPlay_Register makes the handlers known under their script names.
 */
#include "functions/Function_DPlay.h"

#include "code/Code_Function.h"
#include "functions/Function_Main.h"
#include "media/DPlay_Connect.h"
#include "media/DPlay_Main.h"
#include "media/Media_Context.h"

namespace {

using Args = RValue*;

// A mode switch: on when the rounded value is not 0.
bool Arg_Switch(const RValue& v) { return Arg_Int(v) != 0; }

// A received or shared value as it is, real or text.
void Result_Value(RValue& r, const RValue& value) {
  // Text is the one kind tested for; a value of any other kind goes out as the number in val.
  if (value.kind == vkString) {
    Result_Text(r, value.str);
  } else {
    Result_Real(r, value.val);
  }
}

void Mplay_InitIpx(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Bool(r, MP_Init_IPX());
}
void Mplay_InitTcpip(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, MP_Init_TCPIP(Arg_Text(a[0])));
}
void Mplay_InitModem(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, MP_Init_Modem(Arg_Text(a[0]), Arg_Text(a[1])));
}
// A text in the port's place names the serial device.
void Mplay_InitSerial(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // These four are converted the same way for both forms of the port. The port itself waits for
  // the kind test below, so a text port never goes through Arg_Int.
  const int32_t baud = Arg_Int(a[1]), stop_bits = Arg_Int(a[2]), parity = Arg_Int(a[3]),
                flow = Arg_Int(a[4]);
  Result_Bool(r, a[0].kind == vkString
                     ? MP_Init_SerialDevice(a[0].str, baud, stop_bits, parity, flow)
                     : MP_Init_Serial(Arg_Int(a[0]), baud, stop_bits, parity, flow));
}
void Mplay_ConnectStatus(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  // Read straight from the shared media state, with no call into the layer.
  Result_Real(r, Media().MP_ConnectionKind);
}
void Mplay_End(CInstance*, CInstance*, int32_t, Args, RValue&) { MP_End(); }

void Mplay_SessionMode(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The argument is rounded before the test, so 0.4 becomes 0 and switches off, while 0.6 becomes
  // 1 and -1 stays -1, and both switch on.
  MP_Session_SetMode(Arg_Switch(a[0]));
}
void Mplay_SessionCreate(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, MP_Session_Create(Arg_Text(a[0]), Arg_Int(a[1]), Arg_Text(a[2])));
}
void Mplay_SessionFind(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, MP_Session_Find());
}
void Mplay_SessionName(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The index is passed on without a range check here; the same holds for joining a session and
  // for player names and ids.
  Result_Text(r, MP_Session_GetName(Arg_Int(a[0])));
}
void Mplay_SessionJoin(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, MP_Session_Join(Arg_Int(a[0]), Arg_Text(a[1])));
}
void Mplay_SessionStatus(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, Media().MP_SessionState);
}
void Mplay_SessionEnd(CInstance*, CInstance*, int32_t, Args, RValue&) { MP_Session_End(); }

void Mplay_PlayerFind(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, MP_Player_Find());
}
void Mplay_PlayerName(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Text(r, MP_Player_GetName(Arg_Int(a[0])));
}
void Mplay_PlayerId(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, MP_Player_GetId(Arg_Int(a[0])));
}

void Mplay_DataWrite(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The slot number is rounded to 64 bits, not to the 32 of Arg_Int, so 3000000000 is passed on
  // intact. The value goes along as a whole RValue and keeps its kind, text or real.
  Result_Bool(r, MP_Data_Write(Round_Int64(Arg_Real(a[0])), a[1]));
}
void Mplay_DataRead(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The slot must be rounded exactly as in Mplay_DataWrite, or a fractional number such as 2.6
  // (slot 3) would be written to one slot and read from another.
  Result_Value(r, MP_Data_Read(Round_Int64(Arg_Real(a[0]))));
}
void Mplay_DataMode(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  MP_Data_SetMode(Arg_Switch(a[0]));
}

// To the player of the name a text first argument gives, else to the player id (0 all).
template <bool (*ToId)(int32_t, int32_t, const RValue&),
          bool (*ToName)(const std::string&, int32_t, const RValue&)>
void Mplay_MessageSend(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // This is the message's id, not the player's; the player is a[0]. The message value a[2] is
  // handed over unconverted, so it can be text or a number.
  const int32_t id = Arg_Int(a[1]);
  Result_Bool(r,
              a[0].kind == vkString ? ToName(a[0].str, id, a[2]) : ToId(Arg_Int(a[0]), id, a[2]));
}
void Mplay_MessageReceive(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The sender is chosen as in Mplay_MessageSend: a text is taken as a player name, anything else
  // as a number.
  Result_Bool(r, a[0].kind == vkString ? MP_Message_ReceiveFromName(a[0].str)
                                       : MP_Message_Receive(Arg_Int(a[0])));
}
void Mplay_MessageId(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  // No argument says which message is meant: this and the value, player and name handlers below
  // report on whatever message the layer holds as current.
  Result_Real(r, MP_Message_GetId());
}
void Mplay_MessageValue(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Value(r, MP_Message_GetValue());
}
void Mplay_MessagePlayer(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, MP_Message_GetPlayer());
}
void Mplay_MessageName(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Text(r, MP_Message_GetPlayerName());
}
void Mplay_MessageCount(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, MP_Message_Count(Arg_Int(a[0])));
}
void Mplay_MessageClear(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // Nothing is stored in r, so a script gets no sign of whether messages were removed.
  MP_Message_Clear(Arg_Int(a[0]));
}
void Mplay_IpAddress(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Text(r, MP_GetIPAddress());
}

}  // namespace

void Function_DPlay_Register() {
  // The last number is the argument count. Handlers ignore the count they are passed and index a[]
  // directly, so it must cover the highest index read: Mplay_InitSerial reads a[0] to a[4] and is
  // entered with 5.
  Code_Function_Add("mplay_init_ipx", Mplay_InitIpx, 0);
  Code_Function_Add("mplay_init_tcpip", Mplay_InitTcpip, 1);
  Code_Function_Add("mplay_init_modem", Mplay_InitModem, 2);
  Code_Function_Add("mplay_init_serial", Mplay_InitSerial, 5);
  Code_Function_Add("mplay_connect_status", Mplay_ConnectStatus, 0);
  Code_Function_Add("mplay_end", Mplay_End, 0);
  Code_Function_Add("mplay_session_mode", Mplay_SessionMode, 1);
  Code_Function_Add("mplay_session_create", Mplay_SessionCreate, 3);
  Code_Function_Add("mplay_session_find", Mplay_SessionFind, 0);
  Code_Function_Add("mplay_session_name", Mplay_SessionName, 1);
  Code_Function_Add("mplay_session_join", Mplay_SessionJoin, 2);
  Code_Function_Add("mplay_session_status", Mplay_SessionStatus, 0);
  Code_Function_Add("mplay_session_end", Mplay_SessionEnd, 0);
  Code_Function_Add("mplay_player_find", Mplay_PlayerFind, 0);
  Code_Function_Add("mplay_player_name", Mplay_PlayerName, 1);
  Code_Function_Add("mplay_player_id", Mplay_PlayerId, 1);
  Code_Function_Add("mplay_data_write", Mplay_DataWrite, 2);
  Code_Function_Add("mplay_data_read", Mplay_DataRead, 1);
  Code_Function_Add("mplay_data_mode", Mplay_DataMode, 1);
  // Both send functions come from one template, and the pair of layer functions is their sole
  // difference. Keep the two of a pair alike, or the way a message is delivered would depend on
  // whether the player is given by name or by id.
  Code_Function_Add("mplay_message_send", Mplay_MessageSend<MP_Message_Send, MP_Message_SendToName>,
                    3);
  Code_Function_Add("mplay_message_send_guaranteed",
                    Mplay_MessageSend<MP_Message_SendGuaranteed, MP_Message_SendGuaranteedToName>,
                    3);
  Code_Function_Add("mplay_message_receive", Mplay_MessageReceive, 1);
  Code_Function_Add("mplay_message_id", Mplay_MessageId, 0);
  Code_Function_Add("mplay_message_value", Mplay_MessageValue, 0);
  Code_Function_Add("mplay_message_player", Mplay_MessagePlayer, 0);
  Code_Function_Add("mplay_message_name", Mplay_MessageName, 0);
  Code_Function_Add("mplay_message_count", Mplay_MessageCount, 1);
  Code_Function_Add("mplay_message_clear", Mplay_MessageClear, 1);
  Code_Function_Add("mplay_ipaddress", Mplay_IpAddress, 0);
}
