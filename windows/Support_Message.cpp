#include "windows/Support_Message.h"

TMessageForm* MessageForm = nullptr;
