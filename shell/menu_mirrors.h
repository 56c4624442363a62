// The folder menu entry as the common Linux file managers read it: one
// per-user file each, restricted to folders, with the caption as the item's
// text and the program run with the chosen folder as its one argument.
//
//   Dolphin   $XDG_DATA_HOME/kio/servicemenus/vellorin-index.desktop (mode 755)
//   Nautilus  $XDG_DATA_HOME/nautilus/scripts/<caption, "_" doubled> (a script)
//   Nemo      $XDG_DATA_HOME/nemo/actions/vellorin-index.nemo_action
//   Thunar    our <action> (unique-id vellorin-index) in $XDG_CONFIG_HOME/Thunar/uca.xml
//   Caja      $XDG_CONFIG_HOME/caja/scripts/<caption> (the same script)
//   PCManFM   $XDG_DATA_HOME/file-manager/actions/vellorin-index.desktop
//
// docs/file-managers.md gives each format's escaping rules.
//
// Nemo gets "%U", so that a folder name with a newline reaches the program
// whole, as a file:// URI. Labels have "_" doubled where the manager reads it
// as a mnemonic (not Caja's scripts, not Dolphin, which escape it themselves).
// A uca.xml we made from the system's is recorded with the text it started
// from; removing our action deletes it while it holds nothing else.
//
// Every file is replaced atomically. The scripts carry a marker line, by
// which the old one is found and removed when the caption changes; a file of
// someone else's with the caption's name is left alone and counts as a
// failure. In uca.xml every other action stays as it was.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vellorin::shell {

// The visible side of the entry. Every call rewrites or removes the whole
// mirror set.
class MenuMirror {
 public:
  virtual ~MenuMirror() = default;
  // Creates or replaces every mirror: caption UTF-8, program_path native.
  // false: a mirror could not be written or the program path is refused
  // (then the existing mirrors are removed, so none runs a wrong program).
  virtual bool Write(const std::string& caption, const std::string& program_path) = 0;
  // Removes every mirror and nothing else. false: one could not be removed.
  virtual bool Remove() = 0;
};

struct MirrorPlaces {
  std::string data_home;                 // $XDG_DATA_HOME
  std::string config_home;               // $XDG_CONFIG_HOME
  std::vector<std::string> config_dirs;  // where the system's uca.xml is looked for
  std::string icon = "vellorin";         // icon name of the items
};

// The user's places, from the environment now.
MirrorPlaces UserMirrorPlaces();

class FileManagerMirrors : public MenuMirror {
 public:
  explicit FileManagerMirrors(MirrorPlaces places) : places_(std::move(places)) {}
  // The caption shows as ShownCaption makes it, whatever the settings held:
  // an empty one as "Vellorin", as the Windows shell shows an entry without
  // a caption. A program path holding "%", "=", a newline or bytes
  // that are not UTF-8 cannot be written into these formats safely: refused.
  bool Write(const std::string& caption, const std::string& program_path) override;
  bool Remove() override;

 private:
  MirrorPlaces places_;
};

// The pieces of the formats, for tests.

// text with every from replaced by to, left to right.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);
// true when the mirrors cannot carry program_path (see Write).
bool ProgramPathIsRefused(const std::string& program_path);
// The caption as every manager's file can carry it: a byte that is not
// UTF-8, a control character (U+0000 to U+001F, U+007F to U+009F) and the
// non-characters U+FFFE and U+FFFF each become U+FFFD, which key files and
// XML both take; "" becomes "Vellorin".
std::string ShownCaption(const std::string& caption);
// A key-file string value: "\" "\n" "\t" "\r" escaped, a leading blank as "\s".
std::string KeyFileEscape(const std::string& text);
// The Exec value running program_path with field_code ("%f", "%U") bare.
std::string DesktopExec(const std::string& program_path, const std::string& field_code);
// The script Nautilus and Caja run, taking the folder from their variables.
std::string ScriptText(const std::string& program_path);
// The script's file name for a label: "/" becomes "∕", "%" (which the
// managers' launcher takes for a field code) "٪" (U+066A, which the default
// fonts have), a leading "." "․"; cut to 255 bytes at a character boundary.
// Scripts are found by their marker line, not their name, so those named
// with an earlier look-alike ("％", U+FF05) are still replaced and removed.
std::string ScriptFileName(const std::string& caption);
// Thunar's command line: the program single-quoted, "%f" bare, "%" doubled.
std::string ThunarCommand(const std::string& program_path);
// A menu label for the GTK managers, which read "_x" as a mnemonic and "__"
// as one "_".
std::string MnemonicEscape(const std::string& label);

struct ThunarAction {
  std::string name;         // the menu label (mnemonics escaped)
  std::string description;  // shown as it is
  std::string icon, command;
};
// true when the actions of current other than ours are those of seed as
// Thunar shows and runs them. Thunar rewrites a uca.xml in its own form when
// it loads one with an action that lacks a unique-id (the system's default
// has none): it adds one, drops comments, the DTD and the other languages'
// names and descriptions (keeping the session's), and writes empty fields.
bool HasOnlySeedActions(const std::string& seed, const std::string& current);
// existing uca.xml text with our action replaced by ours (or only removed
// when ours is empty); nullopt when existing cannot be parsed. *changed tells
// whether anything differs.
std::optional<std::string> MergeThunarActions(const std::string& existing,
                                              const std::optional<ThunarAction>& ours,
                                              bool* changed);

}  // namespace vellorin::shell
