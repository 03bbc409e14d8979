/*
 * Runs the shell's open dialog through COM and turns the picked item into a path string. The
 * dialog and the item sit in ComRef holders, so every early return releases what was obtained so
 * far. The calling thread must have initialised COM.
 */
#include "gui/file_dialog.hpp"

#include <windows.h>

#include <shobjidl.h>

namespace dm::gui {
namespace {

/// Releases a COM interface when it goes.
template <typename T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (pointer_) pointer_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    // For calls that hand back an interface through a pointer. It does not release one already
    // held, so use it on an empty holder.
    T** put() { return &pointer_; }
    T* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

private:
    T* pointer_ = nullptr;
};

} // namespace

std::wstring chooseFile(void* owner, ChooseMode mode, const std::wstring& title) {
    ComRef<IFileOpenDialog> dialog;
    if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                  reinterpret_cast<void**>(dialog.put())))) {
        return {};
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Adding to the options just read keeps the dialog's defaults.
    options |= (mode == ChooseMode::folder ? FOS_PICKFOLDERS : FOS_FILEMUSTEXIST) | FOS_FORCEFILESYSTEM;
    dialog->SetOptions(options);
    dialog->SetTitle(title.c_str());
    if (mode == ChooseMode::file) {
        const COMDLG_FILTERSPEC type{L"Dreamcast (GDI, CHD)", L"*.gdi;*.chd"};
        dialog->SetFileTypes(1, &type);
    }
    // Cancelling also comes back as a failure code.
    if (FAILED(dialog->Show(static_cast<HWND>(owner)))) return {};

    ComRef<IShellItem> item;
    if (FAILED(dialog->GetResult(item.put())) || !item) return {};
    wchar_t* path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return {};
    std::wstring chosen(path);
    ::CoTaskMemFree(path);
    return chosen;
}

} // namespace dm::gui
