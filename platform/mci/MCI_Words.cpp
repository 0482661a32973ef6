/*
 * Splits a command string into words in one pass over its characters, and lowers words for
 * comparing.
 */
#include "platform/mci/MCI_Words.h"

#include <algorithm>
#include <cctype>

std::vector<std::string> MCI_Words(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  // any marks a word as begun even while it is empty, so "" gives an empty word and two blanks in
  // a row give none.
  bool quoted = false, any = false;
  for (char c : command) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

std::string MCI_Lower(std::string word) {
  std::transform(word.begin(), word.end(), word.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return word;
}
