// Windows: the default export folder is below the Documents folder that the
// shell reports (SHGetFolderPathW), not below %USERPROFILE%.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include "source/config.h"
#include "util/file_io.h"

namespace tallomar {
namespace {

TEST(DefaultExportDirectoryOnWindows, IsBelowTheShellsDocumentsFolder) {
    wchar_t documents[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents), S_OK);
    const std::wstring saved = _wgetenv(L"USERPROFILE") ? _wgetenv(L"USERPROFILE") : L"";
    _wputenv_s(L"USERPROFILE", L"C:\\Elsewhere");
    const std::string folder = get_default_export_directory();
    _wputenv_s(L"USERPROFILE", saved.c_str());
    EXPECT_EQ(folder, path_text(std::filesystem::path(documents) / "Tallomar" / "Export"));
    EXPECT_NE(folder.find("\\Tallomar\\Export"), std::string::npos) << folder;
}

}  // namespace
}  // namespace tallomar

#endif
