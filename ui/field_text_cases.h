// Texts of the main window's one-line field and combo box that show in full
// or cut at the design's size, for the views' tooltip tests.
#pragma once

#include <string>
#include <vector>

#include "ui/window_design.h"

namespace vellorin::ui::testing {

struct FieldTextCase {
  ControlId control;
  std::string text;
  bool cut;  // wider than the field
};

// root starts the folders ("/" or "C:\\"), separator separates their names.
inline std::vector<FieldTextCase> FieldTextCases(const std::string& root, char separator) {
  const std::string s(1, separator);
  return {
      {kMaskCombo, "*.mp3", false},
      {kFolderEdit, root + "Музыка", false},
      {kMaskCombo, "*.mp3;*.flac;*.ogg;*.wav", true},
      {kFolderEdit,
       root + "home" + s + "user" + s + "Музыка" + s + "Сборники" + s + "2024" + s +
           "Лучшее за год" + s + "Диск 1",
       true},
  };
}

}  // namespace vellorin::ui::testing
