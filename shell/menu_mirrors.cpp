#include "shell/menu_mirrors.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/app_info.h"
#include "platform/encoding.h"
#include "platform/utf8.h"
#include "platform/xdg_dirs_posix.h"
#include "platform/atomic_file_posix.h"

namespace vellorin::shell {

using platform::ReadWholeFile;
using platform::WriteFileAtomically;

namespace {

constexpr char kFileId[] = "vellorin-index";
// The second line of our scripts: how they are told from the user's own.
constexpr char kScriptMarker[] =
    "# vellorin-index: Vellorin's folder menu entry; Vellorin rewrites and removes this file.";

struct Places {
  std::string dolphin, nautilus_dir, nemo, thunar, caja_dir, pcmanfm;
};

Places PlacesOf(const MirrorPlaces& places) {
  const std::string id = kFileId;
  return Places{
      places.data_home + "/kio/servicemenus/" + id + ".desktop",
      places.data_home + "/nautilus/scripts",
      places.data_home + "/nemo/actions/" + id + ".nemo_action",
      places.config_home + "/Thunar/uca.xml",
      places.config_home + "/caja/scripts",
      places.data_home + "/file-manager/actions/" + id + ".desktop",
  };
}

std::string SingleQuoted(const std::string& text) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a
  // literal prepended to a temporary string.
  std::string quoted = "'";
  quoted += ReplaceAll(text, "'", "'\\''");
  quoted += "'";
  return quoted;
}

std::string DolphinText(const std::string& caption, const std::string& icon,
                        const std::string& program) {
  return "[Desktop "
         "Entry]\nType=Service\nMimeType=inode/"
         "directory;\nActions=vellorinIndex;\nX-KDE-Priority=TopLevel\n"
         "\n[Desktop Action vellorinIndex]\nName=" +
         KeyFileEscape(caption) + "\nIcon=" + KeyFileEscape(icon) +
         "\nExec=" + DesktopExec(program, "%f") + "\n";
}

std::string NemoText(const std::string& caption, const std::string& icon,
                     const std::string& program) {
  // Nemo expands "%" codes in the name too. It puts the selection into Exec
  // as text and splits the line like a shell: "%F" cuts a path at a newline,
  // while "%U" gives the file URI, whose only character that would break the
  // split, "'", is harmless inside double quotes.
  const std::string name = MnemonicEscape(ReplaceAll(caption, "%", "%%"));
  return "[Nemo Action]\nName=" + KeyFileEscape(name) + "\nExec=" + DesktopExec(program, "%U") +
         "\nQuote=double\nIcon-Name=" + KeyFileEscape(icon) + "\nSelection=s\nExtensions=dir;\n";
}

std::string PcmanfmText(const std::string& caption, const std::string& icon,
                        const std::string& program) {
  return "[Desktop Entry]\nType=Action\nName=" + KeyFileEscape(MnemonicEscape(caption)) +
         "\nIcon=" + KeyFileEscape(icon) +
         "\nProfiles=onFolder;\n\n[X-Action-Profile onFolder]\nExec=" + DesktopExec(program, "%f") +
         "\nMimeTypes=inode/directory;\nSelectionCount==1\n";
}

// Leaves a file that already holds text with mode alone, so that the rewrite
// at every start does not make the file managers reload their menus.
bool WriteMirror(const std::string& path, const std::string& text, unsigned mode) {
  struct stat info {};
  std::string current;
  if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 07777) == mode &&
      ReadWholeFile(path, &current) && current == text)
    return true;
  return WriteFileAtomically(path, text, mode);
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

// Our script: a regular file whose second line is the marker.
bool IsOurScript(const std::string& path) {
  struct stat info {};
  std::string text;
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !ReadWholeFile(path, &text))
    return false;
  const std::size_t first = text.find('\n');
  const std::string marker = std::string(kScriptMarker) + "\n";
  return first != std::string::npos && text.compare(first + 1, marker.size(), marker) == 0;
}

// Removes our scripts in dir except the one named keep.
bool RemoveScripts(const std::string& dir, const std::string& keep) {
  DIR* folder = opendir(dir.c_str());
  if (!folder) return errno == ENOENT || errno == ENOTDIR;
  bool ok = true;
  while (const dirent* item = readdir(folder)) {
    const std::string name = item->d_name;
    if (name == "." || name == ".." || name == keep) continue;
    const std::string path = dir + "/" + name;
    if (IsOurScript(path)) ok = RemoveFile(path) && ok;
  }
  closedir(folder);
  return ok;
}

// The new script first, then the old ones: a script that cannot be written
// leaves the entry that worked as it was.
bool WriteScript(const std::string& dir, const std::string& name, const std::string& program) {
  const std::string path = dir + "/" + name;
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && !IsOurScript(path)) return false;  // someone else's file
  return WriteMirror(path, ScriptText(program), 0755) && RemoveScripts(dir, name);
}

std::optional<ThunarAction> NoAction() { return std::nullopt; }

// The permission bits of the user's file, kept when we rewrite it.
unsigned FileMode(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0644;
}

// What a uca.xml we create starts from: the system's, so that its default
// actions stay.
std::string ThunarSeed(const MirrorPlaces& places) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";
  for (const std::string& dir : places.config_dirs)
    if (ReadWholeFile(dir + "/Thunar/uca.xml", &text)) break;
  return text;
}

// Where the seed of a uca.xml we created is kept until our action goes.
std::string SeedRecord(const MirrorPlaces& places) {
  std::string path = places.config_home;
  path += "/";
  path += platform::kAppTitle;
  path += "/thunar-uca-seed.xml";
  return path;
}

// Merges ours into the user's uca.xml, or into a new one made from the seed.
// Removing ours from a file we made that holds nothing but the seed's
// actions (Thunar may have rewritten it since) deletes the file.
bool UpdateThunar(const MirrorPlaces& places, const std::string& path,
                  const std::optional<ThunarAction>& ours) {
  const std::string record = SeedRecord(places);
  std::string text;
  bool have_file = ReadWholeFile(path, &text);
  if (!have_file) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0) return false;  // there, but unreadable
    if (!ours) return RemoveFile(record);
    text = ThunarSeed(places);
  }
  bool changed = false;
  std::optional<std::string> merged = MergeThunarActions(text, ours, &changed);
  if (!merged) return false;
  if (!ours) {
    std::string seed;
    const bool ours_made = ReadWholeFile(record, &seed);
    bool ok = true;
    if (ours_made && HasOnlySeedActions(seed, *merged))
      ok = RemoveFile(path);
    else if (changed)
      ok = WriteMirror(path, *merged, FileMode(path));
    return RemoveFile(record) && ok;
  }
  if (have_file && !changed) return true;
  // Without the record the file would only stay behind at removal: its
  // failure does not fail the entry.
  if (!have_file) WriteFileAtomically(record, text, 0644);
  return WriteMirror(path, *merged, have_file ? FileMode(path) : 0644);
}

}  // namespace

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

MirrorPlaces UserMirrorPlaces() {
  return MirrorPlaces{platform::DataHome(), platform::ConfigHome(), platform::ConfigDirs()};
}

bool ProgramPathIsRefused(const std::string& program_path) {
  return program_path.empty() || program_path.find_first_of("%=\n") != std::string::npos ||
         !platform::IsValidUtf8(program_path);
}

std::string ShownCaption(const std::string& caption) {
  if (caption.empty()) return platform::kAppTitle;
  std::string shown;
  for (std::size_t at = 0; at < caption.size();) {
    const platform::Utf8Unit unit = platform::DecodeUtf8(caption, at);
    const char32_t c = unit.value;
    const bool unshowable =
        !unit.valid || c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF;
    if (unshowable) {
      shown += "\uFFFD";
    } else {
      shown.append(caption, at, unit.length);
    }
    at += unit.length;
  }
  return shown;
}

std::string KeyFileEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  if (!out.empty() && out[0] == ' ') out.replace(0, 1, "\\s");
  return out;
}

std::string DesktopExec(const std::string& program_path, const std::string& field_code) {
  std::string quoted = "\"";
  for (char c : program_path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return KeyFileEscape(ReplaceAll(quoted, "%", "%%") + " " + field_code);
}

std::string ScriptText(const std::string& program_path) {
  // The managers' $1 loses characters of some names ("50% Ёж"); their path
  // variable holds the exact full path followed by a newline. A newline in
  // the name makes that ambiguous, and a remote folder has no path: then the
  // URI variable, one URI a line with a newline written %0A, names it (the
  // program takes a file:// URI and refuses others); $1 is for a run by hand.
  return std::string("#!/bin/sh\n") + kScriptMarker +
         "\n"
         "nl='\n"
         "'\n"
         "p=${CAJA_SCRIPT_SELECTED_FILE_PATHS:-$NAUTILUS_SCRIPT_SELECTED_FILE_PATHS}\n"
         "p=${p%\"$nl\"}\n"
         "case \"$p\" in\n"
         "  \"\"|*\"$nl\"*)\n"
         "    p=${CAJA_SCRIPT_SELECTED_URIS:-$NAUTILUS_SCRIPT_SELECTED_URIS}\n"
         "    p=${p%\"$nl\"}\n"
         "    case \"$p\" in\n"
         "      \"\"|*\"$nl\"*)\n"
         "        [ \"$#\" -ge 1 ] || exit 0\n"
         "        case \"$1\" in /*) p=$1 ;; *) p=$PWD/$1 ;; esac ;;\n"
         "    esac ;;\n"
         "esac\n"
         "exec " +
         SingleQuoted(program_path) + " \"$p\"\n";
}

std::string MnemonicEscape(const std::string& label) { return ReplaceAll(label, "_", "__"); }

std::string ScriptFileName(const std::string& caption) {
  std::string name = ReplaceAll(ReplaceAll(caption, "/", "\u2215"), "%", "\u066A");
  if (!name.empty() && name[0] == '.') name.replace(0, 1, "\u2024");
  if (name.size() > 255) {
    std::size_t cut = 255;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name;
}

std::string ThunarCommand(const std::string& program_path) {
  return ReplaceAll(SingleQuoted(program_path), "%", "%%") + " %f";
}

bool FileManagerMirrors::Write(const std::string& caption, const std::string& program_path) {
  if (ProgramPathIsRefused(program_path)) {
    Remove();  // none may go on running another program than the entry names
    return false;
  }
  const std::string shown = ShownCaption(caption);
  const std::string& icon = places_.icon;
  const Places at = PlacesOf(places_);
  bool ok = WriteMirror(at.dolphin, DolphinText(shown, icon, program_path), 0755);
  // Nautilus reads "_" in a script's name as a mnemonic; Caja doubles it itself.
  ok = WriteScript(at.nautilus_dir, ScriptFileName(MnemonicEscape(shown)), program_path) && ok;
  ok = WriteMirror(at.nemo, NemoText(shown, icon, program_path), 0644) && ok;
  const ThunarAction thunar{MnemonicEscape(shown), shown, icon, ThunarCommand(program_path)};
  ok = UpdateThunar(places_, at.thunar, thunar) && ok;
  ok = WriteScript(at.caja_dir, ScriptFileName(shown), program_path) && ok;
  ok = WriteMirror(at.pcmanfm, PcmanfmText(shown, icon, program_path), 0644) && ok;
  return ok;
}

bool FileManagerMirrors::Remove() {
  const Places at = PlacesOf(places_);
  bool ok = RemoveFile(at.dolphin);
  ok = RemoveScripts(at.nautilus_dir, "") && ok;
  ok = RemoveFile(at.nemo) && ok;
  ok = UpdateThunar(places_, at.thunar, NoAction()) && ok;
  ok = RemoveScripts(at.caja_dir, "") && ok;
  ok = RemoveFile(at.pcmanfm) && ok;
  return ok;
}

}  // namespace vellorin::shell
