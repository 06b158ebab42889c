// The text of --help, made from the option table and the key table.
#include <string>
#include <string_view>

#include "help_table.h"
#include "options.h"
#include "options_table.h"

namespace {

constexpr size_t kColumn = 23;  // where what an entry does begins
constexpr size_t kWidth = 79;   // a terminal's 80 columns, the last left free

// `line` followed by the words of `text`, broken at spaces into lines of at most kWidth (a
// longer word stands alone), each further line indented to `indent`.
std::string wrapped(std::string line, std::string_view text, size_t indent) {
  size_t column = line.size() - (line.rfind('\n') + 1);
  bool first = true;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    if (!first && column + 1 + word.size() > kWidth) {
      line += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (!first) {
      line += ' ';
      ++column;
    }
    line += word;
    column += word.size();
    first = false;
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
  }
  return line + "\n";
}

// "  head   text", the head on a line of its own when it reaches the column.
std::string entry(std::string_view head, std::string_view text) {
  std::string line = "  " + std::string(head);
  line += line.size() + 1 > kColumn ? "\n" + std::string(kColumn, ' ')
                                    : std::string(kColumn - line.size(), ' ');
  return wrapped(line, text, kColumn);
}

}  // namespace

std::string helpText() {
  std::string text = "usage: cannoncar [TEXTURE_DIR] [OPTIONS]\n\n";
  text += wrapped("", "Drive the car, aim the cannon and shoot down the MiGs.", 0);
  text += wrapped("",
                  "A lone argument that is not an option is the texture directory (default "
                  "\"textures\"); among options, name it with --textures DIR.",
                  0);
  text += "\nOptions:\n";
  for (const OptionRow& row : optionTable()) text += entry(optionHead(row), optionDescription(row));
  for (const KeyGroup& group : keyHelp()) {
    text += "\n" + std::string(group.title) + ":\n";
    for (const KeyHelp& key : group.keys) text += entry(key.keys, key.text);
  }
  text += "\n" + wrapped("",
                         "Key scripts: one line per frame, \"FRAME KEY KEY ...\", where a key is a "
                         "printable character, \"space\", \"code:N\" or a host key such as "
                         "\"ctrl-p\" or \"f1\"; \"#\" starts a comment.",
                         0);
  return text;
}
