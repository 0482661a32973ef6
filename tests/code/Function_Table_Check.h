#pragma once
// Checks that built-ins stand in the function table in a given order with their argument counts.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "code/Code_Function.h"
#include "code/Script_Context.h"

struct RRegistered {
  const char* name;
  int32_t args;
};

// table stands in the function table from index first on.
inline void ExpectRegistered(size_t first, std::span<const RRegistered> table) {
  ASSERT_LE(first + table.size(), Script().Code_Function_Table.size());
  for (size_t i = 0; i < table.size(); i++) {
    EXPECT_EQ(Script().Code_Function_Table[first + i].f_name, table[i].name) << i;
    EXPECT_EQ(Script().Code_Function_Table[first + i].f_argnumb, table[i].args) << table[i].name;
  }
}
// table is the whole function table.
inline void ExpectRegisteredAll(std::span<const RRegistered> table) {
  ASSERT_EQ(Script().Code_Function_Table.size(), table.size());
  ExpectRegistered(0, table);
}
