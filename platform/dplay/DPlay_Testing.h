#pragma once
// Test seams of the session service.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The name DP_LocalHostName gives instead of the machine's (nullopt: the machine's own).
void DP_Test_SetHostName(std::optional<std::string> name);
// The time-out EnumSessions takes when asked for the default (0: kDP_DefaultEnumTimeout).
void DP_Test_SetDefaultEnumTimeout(uint32_t milliseconds);
// Answers the modem-control requests (TIOCMGET, TIOCMBIS, TIOCMBIC with their TIOCM_ bits)
// instead of the device (empty: the device itself), for lines that a pseudo-terminal lacks.
void DP_Test_SetModemLines(std::function<bool(int fd, unsigned long request, int& bits)> lines);
