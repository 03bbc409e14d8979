// Stands in for the Visual Studio locator in the compiler discovery tests. It
// writes the command line it was given to vswhere-args.txt beside itself,
// prints the bytes of vswhere-output.txt from there unchanged, and exits with
// the number in vswhere-exit.txt (0 when that file is absent).
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main() {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::filesystem::path folder = std::filesystem::path(self).parent_path();

    const std::wstring commandLine = ::GetCommandLineW();
    std::ofstream(folder / L"vswhere-args.txt", std::ios::binary)
        .write(reinterpret_cast<const char*>(commandLine.data()),
               static_cast<std::streamsize>(commandLine.size() * sizeof(wchar_t)));

    std::ifstream outputFile(folder / L"vswhere-output.txt", std::ios::binary);
    const std::string output((std::istreambuf_iterator<char>(outputFile)), std::istreambuf_iterator<char>());
    DWORD wrote = 0;
    if (!output.empty()) {
        ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), output.data(), static_cast<DWORD>(output.size()), &wrote, nullptr);
    }

    int code = 0;
    std::ifstream(folder / L"vswhere-exit.txt") >> code;
    return code;
}
