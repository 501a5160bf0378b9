// Reverse look-up of the value-label tables, for readers of label texts
// (the sysop's guide). Pure code.
#include "data/value_labels.hpp"

#include "platform/dos_names.hpp"

namespace data {

// Finds the value of a label text, 0 for a text that is no label of the table.
int16_t ValueForLabel(const LabelTable& table, std::string_view text) {
  for (int16_t value = 1; value <= table.Count(); ++value) {
    if (platform::EqualIgnoringCase(LabelFor(table, value), text)) return value;
  }
  return 0;
}

}  // namespace data
