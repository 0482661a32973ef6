#pragma once
// The texts that name an event (type, number) in run-time error messages.
#include <cstdint>
#include <string>

std::string Event_DisplayName(int32_t type, int32_t number);
std::string Event_StepPrefix(int32_t number);
std::string Event_KeyName(int32_t number);
std::string Event_MouseName(int32_t number);
std::string Event_OtherName(int32_t number);
