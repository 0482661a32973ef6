#pragma once
// One field list per record for reading and for writing. A record names its fields once, in
// their order in the stream, in a function template
//
//   template <typename Self, typename Io> static bool Fields(Self& r, Io&& io);
//
// that LoadFromStream calls with the record and RReadFields, and SaveToStream with the const
// record and RWriteFields. The reader fills what it is handed, the writer writes it. Parts that
// only reading does (making room, checking what was read) stand under
// `if constexpr (Fields_Reading<Self>)`; a check that fails ends the list with false, and the
// writer's calls always give true.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "runner/foundation/Support_Stream.h"

// Whether a field list runs for reading: the record it is handed is not const.
template <typename Self>
inline constexpr bool Fields_Reading = !std::is_const_v<Self>;

struct RReadFields {
  CStream& s;
  void operator()(int32_t& v) { v = s.ReadInteger(); }
  void operator()(uint32_t& v) { v = static_cast<uint32_t>(s.ReadInteger()); }
  void operator()(bool& v) { v = s.ReadBoolean(); }
  void operator()(double& v) { v = s.ReadReal(); }
  void operator()(std::string& v) { v = s.ReadString(); }
  // The record's version: false when the stream holds another one.
  bool Version(int32_t version) { return s.ReadInteger() == version; }
  // Whether n entries of at least min bytes each fit in what is left (false for n < 0).
  bool Fits(int32_t n, uint64_t min) {
    return n >= 0 && static_cast<uint64_t>(n) * min <= s.Remaining();
  }
  // A count of entries that take at least min bytes each: false when they cannot fit.
  bool Count(int32_t& n, uint64_t min) {
    n = s.ReadInteger();
    return Fits(n, min);
  }
  // A sub-stream, positioned at 0.
  template <typename Pointer>
  void Stream(Pointer& v) {
    v = s.ReadStream();
  }
  // The bytes of a sub-stream as a text.
  void Text(std::string& v) {
    std::unique_ptr<CStream> text = s.ReadStream();
    v.assign(reinterpret_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size()));
  }
  // A picture: null when absent or undecodable.
  void Bitmap(std::unique_ptr<TPicture>& v) { v = s.ReadBitmap(); }
  // A record of its own class, read by its LoadFromStream: its result.
  template <typename R>
  bool Record(R& r) {
    return r.LoadFromStream(s);
  }
  // Fields inside a compressed sub-stream: fields is called with the visitor of the sub-stream,
  // its result is the result.
  template <typename F>
  bool Compressed(F&& fields) {
    std::unique_ptr<CStream> sub = s.ReadStreamC();
    return fields(RReadFields{*sub});
  }
};

struct RWriteFields {
  CStream& s;
  void operator()(int32_t v) { s.WriteInteger(v); }
  void operator()(uint32_t v) { s.WriteInteger(static_cast<int32_t>(v)); }
  void operator()(bool v) { s.WriteBoolean(v); }
  void operator()(double v) { s.WriteReal(v); }
  void operator()(const std::string& v) { s.WriteString(v); }
  bool Version(int32_t version) {
    s.WriteInteger(version);
    return true;
  }
  bool Fits(int32_t, uint64_t) { return true; }
  bool Count(int32_t n, uint64_t) {
    s.WriteInteger(n);
    return true;
  }
  // An absent stream is written empty.
  template <typename Pointer>
  void Stream(const Pointer& v) {
    s.WriteStream(v ? *v : CStream());
  }
  void Text(const std::string& v) {
    CStream text;
    text.Write(v.data(), v.size());
    s.WriteStream(text);
  }
  void Bitmap(const std::unique_ptr<TPicture>& v) { s.WriteBitmap(v.get()); }
  template <typename R>
  bool Record(const R& r) {
    r.SaveToStream(s);
    return true;
  }
  template <typename F>
  bool Compressed(F&& fields) {
    CStream sub;
    fields(RWriteFields{sub});
    s.WriteStreamC(sub);
    return true;
  }
};

// Each of the fields in turn.
template <typename Io, typename... T>
void Fields_Each(Io&& io, T&... fields) {
  (io(fields), ...);
}

// Sizes v to n entries when reading; the writer's v already holds them.
template <typename T>
void Fields_Size(std::vector<T>& v, int32_t n) {
  v.resize(static_cast<size_t>(n));
}
template <typename T>
void Fields_Size(const std::vector<T>&, int32_t) {}
