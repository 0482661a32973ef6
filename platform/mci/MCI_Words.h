#pragma once
// The words of a command string: blanks separate them, and double quotes keep blanks inside one
// (a file name); the quotes are not part of the word.
#include <string>
#include <vector>

std::vector<std::string> MCI_Words(const std::string& command);
// The word in ASCII lower case, as keywords and aliases compare.
std::string MCI_Lower(std::string word);
