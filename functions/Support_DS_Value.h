#pragma once
// A script value as the data structures hold it: whole, so that every copy and move inside a
// structure carries both fields, a real's text too (a structure read from its text form may hold
// one). A value handed in by the interpreter enters without text under a real: what text the
// interpreter leaves there is not the value's.
#include <cstdint>
#include <string>
#include <utility>

#include "code/Code_Main.h"

struct RDS_Value : RValue {
  RDS_Value() = default;
  RDS_Value(const RValue& v) : RValue(v) {}  // NOLINT: values enter from the interpreter so
  RDS_Value(RValueKind k, double v, std::string s) : RValue(k, v, std::move(s)) {}
  RDS_Value(const RDS_Value& o) : RValue(o.kind, o.val, o.str) {}
  RDS_Value(RDS_Value&& o) noexcept : RValue(o.kind, o.val, std::move(o.str)) {}
  RDS_Value& operator=(const RDS_Value& o) {
    kind = o.kind;
    val = o.val;
    str = o.str;
    return *this;
  }
  RDS_Value& operator=(RDS_Value&& o) noexcept {
    kind = o.kind;
    val = o.val;
    str = std::move(o.str);
    return *this;
  }
  RDS_Value& operator=(const RValue& v) { return *this = RDS_Value(v); }
};
