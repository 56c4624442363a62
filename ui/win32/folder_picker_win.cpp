#include "ui/win32/folder_picker_win.h"

#include <shobjidl.h>

#include "platform/wide_text_win.h"
#include "ui/win32/handles_win.h"

namespace vellorin::ui {

std::optional<std::string> PickFolderIn(HWND owner, const std::string& prompt,
                                        const std::string& start) {
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(dialog.Out()))))
    return std::nullopt;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(platform::Widen(prompt).c_str());
  ComPtr<IShellItem> folder;
  if (!start.empty() && SUCCEEDED(SHCreateItemFromParsingName(platform::Widen(start).c_str(),
                                                              nullptr, IID_PPV_ARGS(folder.Out()))))
    dialog->SetFolder(folder.get());
  ComPtr<IShellItem> result;
  if (FAILED(dialog->Show(owner)) || FAILED(dialog->GetResult(result.Out()))) return std::nullopt;
  PWSTR path = nullptr;
  // Items without a file-system path (a virtual folder) give nothing.
  if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
  const CoTaskText owned(path);
  return platform::Narrow(owned.get());
}

}  // namespace vellorin::ui
