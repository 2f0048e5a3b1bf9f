/*
 * Tests the layer between the program and the operating system: text folding, path syntax, files
 * and folders, the registry file, XML and file names. The plain TEST cases work on strings alone,
 * while those of the Files fixture work in a sandbox, where at() builds a path and native() gives
 * the form that the disk sees. Many of them arm a ScopedFault, which makes chosen file calls fail,
 * or merely counts them when nth is kNeverFails. The fault ends with its scope, so the placement
 * of braces decides which checks run on an ordinary disk.
 */
#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <set>
#include <unordered_set>

#include "platform/base/shortcut_element.h"
#include "platform/os/faults.h"
#include "platform/os/native_path.h"
#include "platform/os/path_text.h"
#include "platform/os/registry.h"
#include "platform/os/scope_exit.h"
#include "platform/utility/finders.h"
#include "tests/support/sandbox.h"

using namespace VrelOs;
using namespace VrelWin32Utils;

namespace {

TEST(Text, CaseCoversUnicodeAndRawBytesSurvive) {
    // Simple lowering is not enough here: the capital sharp s has to match the small one, and the
    // sigma that ends a word has to match the capital Σ.
    EXPECT_TRUE(equalsNoCase(L"STRAẞE ΟΔΟΣ Дорога", L"straße οδος дОРОГА"));
    EXPECT_FALSE(equalsNoCase(L"ırmak", L"irmak"));
    // By character code "B" comes before "a". Folding puts them in the order of the alphabet.
    EXPECT_LT(compareNoCase(L"a", L"B"), 0);
    // File names may hold bytes that are not valid UTF-8, and they must come back unchanged or the
    // file could not be found again. The list has a lone byte, a sequence cut short, an encoded
    // surrogate and an overlong form, which a lenient decoder would accept and then write
    // differently.
    for (const std::string bytes :
         {"plain", "\xF0\x9F\x9A\xA7", "caf\xE9", "\xC3", "\xED\xB2\x80", "\xC0\xAF"})
        EXPECT_EQ(toUtf8(fromUtf8(bytes)), bytes);
}

/// The empty word and the words over the letters, shortest first, until there are at least `count`.
std::vector<std::wstring> wordsOver(const std::wstring& letters, std::size_t count) {
    std::vector<std::wstring> words = {L""};
    // Works like a queue: the word at from is extended by every letter before the next one is
    // taken, so shorter words come first. A round is never cut short, so the result may exceed
    // count. Seven letters give 1 + 7 * 57 = 400 words, four give 1 + 4 * 21 = 85. The letters
    // must not be empty, since the list would then stop growing.
    for (std::size_t from = 0; words.size() < count; ++from) {
        for (const wchar_t letter : letters)
            words.push_back(words[from] + letter);
    }
    return words;
}

TEST(Text, TextsCompareWithoutCaseAsTheirFoldedForms) {
    // Texts over a few letters that fold alike, with and without a long beginning, so that a difference falls
    // at every place.
    const std::vector<std::wstring> endings = wordsOver(L"aAb\u00e9\u00c9\u212Ak", 400);
    std::vector<std::pair<std::wstring, std::wstring>> texts;  // With their folded forms.
    for (const std::wstring& ending : endings) {
        // The longer beginning contains a capital letter outside ASCII, so the folded form differs
        // from the text even before the ending starts.
        for (const std::wstring beginning : {L"", L"/w/Pr\u00c9j"}) {
            const std::wstring text = beginning + ending;
            texts.emplace_back(text, foldCase(text));
        }
    }
    for (const auto& [a, aFolded] : texts) {
        // Compares every text with every other in both directions, 800 by 800. Just the sign is
        // compared, through <=> 0, because the size of the number that compare returns means
        // nothing. ASSERT stops at the first difference instead of printing thousands.
        for (const auto& [b, bFolded] : texts)
            ASSERT_EQ(compareNoCase(a, b) <=> 0, aFolded.compare(bFolded) <=> 0) << a << L" " << b;
    }
}

TEST(Text, TextsEqualWithoutCaseHashAlike) {
    const std::pair<const wchar_t*, const wchar_t*> alike[] = {{L"", L""},
                                                               {L"Road", L"rOAD"},
                                                               {L"STRAẞE ΟΔΟΣ Дорога", L"straße οδος дОРОГА"},
                                                               {L"\xDCFF", L"\xDCFF"}};
    for (const auto& [a, b] : alike) {
        // Equal hashes are required of texts that compare as equal, so that is made sure of first.
        // Otherwise the hash check would prove nothing about the pair.
        ASSERT_TRUE(equalsNoCase(a, b));
        EXPECT_EQ(hashNoCase(a), hashNoCase(b)) << a;
    }
    // Six spellings make four names: Road and ROAD are one, irmak and IRMAK are another. The set
    // holds views, which stay valid because they point to string literals.
    const std::unordered_set<std::wstring_view, HashNoCase, EqualNoCase> names = {
        L"Road", L"ROAD", L"road ", L"ırmak", L"irmak", L"IRMAK"};
    EXPECT_EQ(names.size(), 4U) << "a blank and a dotless i make names of their own";
}

TEST(PathText, AllThreeStyles) {
    const std::array<std::wstring, 4> cases[] = {
        // as given, normalised, its folder, joined with "x/y"
        {L"/a//b\\../c/", L"/a/c", L"/a", L"/a/c/x/y"},
        {L"/..", L"/", L"/", L"/x/y"},
        {L"C:/a/./b", L"C:\\a\\b", L"C:\\a", L"C:\\a\\b\\x\\y"},
        {L"C:\\..\\a", L"C:\\a", L"C:\\", L"C:\\a\\x\\y"},
        {L"\\\\server\\share\\..\\a", L"\\\\server\\share\\a", L"\\\\server\\share\\",
         L"\\\\server\\share\\a\\x\\y"},
        {L"..\\a\\..\\b", L"..\\b", L"..", L"..\\b\\x\\y"},
        {L"//server/share/a/../b", L"\\\\server\\share\\b", L"\\\\server\\share\\",
         L"\\\\server\\share\\b\\x\\y"},
    };
    for (const auto& [given, normal, folder, joined] : cases) {
        // In "/a//b\\../c/" the doubled slash collapses, the backslash separates as well, and ".."
        // takes away b, which leaves "/a/c". A ".." cannot climb above a root, be it "/", a drive
        // or a share, but it is kept at the start of a relative path, where nothing is known to
        // remove.
        EXPECT_EQ(normalizePath(given), normal);
        EXPECT_EQ(VrelFilename(normal).folder().text(), folder);
        EXPECT_EQ(joinPath(normal, L"x/y"), joined);
    }
    for (const auto& [doubled, folder] :
         {std::pair(L"/a//b", L"/a"), {L"/a//b//", L"/a"}, {L"C:\\a\\\\b", L"C:\\a"}})
        EXPECT_EQ(VrelFilename(doubled).folder().text(), folder) << doubled;
    // The base matches in another case, and the result is written with backslashes even for slash
    // paths. Going from C:\w\x to C:\other\a takes two steps up. Between two drives there is no
    // relative path, hence nullopt.
    EXPECT_EQ(relativePath(L"/w", L"/W/P1/a.drawing"), L".\\P1\\a.drawing");
    EXPECT_EQ(relativePath(L"C:\\w\\x\\", L"c:/other/a"), L"..\\..\\other\\a");
    EXPECT_EQ(relativePath(L"C:\\w", L"D:\\w\\a"), std::nullopt);
}

class Files : public Sandbox {};

TEST_F(Files, APathReachesTheDiskInItsNormalFormAndItsNamesAreLookedUpWithoutCase) {
    const std::pair<std::wstring, std::string> spelled[] = {
        {L"/a/b.xml", "/a/b.xml"},
        {L"/a//b", "/a/b"},
        {L"/a/./b", "/a/b"},
        {L"/a/../b", "/b"},
        {L"/a/b/", "/a/b"},
        {L"/a\\b", "/a/b"},
        {L"/a/.b/..c", "/a/.b/..c"},
        {L"/a/b/.", "/a/b"},
        {L"/a/b/..", "/a"},
        {L"/", "/"},
        {L"/\u00e9t\u00e9/\u00fc", "/\xc3\xa9t\xc3\xa9/\xc3\xbc"},
    };
    // AsSpelled keeps the names as they are given, so these paths need not exist. A dot has a
    // meaning just where "." or ".." is the whole name: ".b" and "..c" are ordinary names.
    for (const auto& [path, native] : spelled)
        EXPECT_EQ(toNativePath(path, NameLookup::AsSpelled), native) << path;

    writeFile(at(L"Plans/Road.drawing"), "x");
    const std::string root = native(at(L"")).native();
    for (const wchar_t* const path : {L"Plans/Road.drawing", L"plans/ROAD.drawing", L"./Plans//road.drawing"})
        EXPECT_EQ(toNativePath(at(path).text()), root + "/Plans/Road.drawing") << path;
    // The folder is found under its real spelling, while the last name, which does not exist,
    // stays as it was asked for. A new file thus lands in the existing folder instead of beside
    // it.
    EXPECT_EQ(toNativePath(at(L"plans/Other.drawing").text()), root + "/Plans/Other.drawing");
}

TEST_F(Files, OnlyMountedAbsolutePathsReachTheDisk) {
    fs::create_directory(native(at(L"drive")));
    // None of these has a place on the disk yet. They must fail rather than end up relative to the
    // current folder of the process, where a file called "C:\Terrova Projects" could otherwise
    // appear.
    for (const wchar_t* const path : {L"C:\\Terrova Projects", L"\\\\server\\share\\a", L"relative", L""}) {
        EXPECT_EQ(createFolders(path), FolderCreation::Failed);
        EXPECT_EQ(saveFile(path, "x"), SaveResult::Failed);
    }
    mount(L"c:", at(L"drive").text());
    // The ".." stops at the root of the drive, so Sub is created inside the mounted folder and not
    // beside it.
    EXPECT_EQ(createFolders(L"C:\\..\\Sub"), FolderCreation::Created);
    EXPECT_EQ(saveFile(L"c:/SUB/Name.txt", "x"), SaveResult::Saved);
    EXPECT_EQ(readFile(L"C:\\sub\\NAME.TXT"), "x");
    EXPECT_THAT(filesIn(at(L"")), ElementsAre(Key("drive/Sub/Name.txt")));

    // Now Name.txt and name.txt exist side by side. An exact match goes before one that differs in
    // case, so the new file is read and not the older one.
    writeFile(at(L"drive/Sub/name.txt"), "exact");
    EXPECT_EQ(readFile(L"C:\\sub\\name.txt"), "exact");

    fs::create_directory(native(at(L"share")));
    mount(L"\\\\server\\share", at(L"share").text());
    // The share was mounted with backslashes and is reached here with slashes, so both spellings
    // have to lead to the same mount.
    EXPECT_EQ(saveFile(L"//server/share/a.txt", "shared"), SaveResult::Saved);
    EXPECT_EQ(contentOf(at(L"share/a.txt")), "shared");
}

/// A host may run in a locale where the capital I lowers to a letter of its own, as the Turkish one does.
TEST_F(Files, TwinsAreTheSameInEveryLocale) {
    const fs::path locales = native(at(L"locales"));
    fs::create_directory(locales);
    for (const char* const charmap : {"UTF-8", "ISO-8859-9"}) {
        // Builds the locales inside the sandbox, so that the test does not depend on those
        // installed. Where localedef or its Turkish source is absent, the test is skipped rather
        // than failed.
        const std::string make = "localedef -i tr_TR -f " + std::string(charmap) + " '" + locales.native() +
                                 "/tr_TR." + charmap + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            GTEST_SKIP() << "this machine cannot make a Turkish locale";
    }
    ::setenv("LOCPATH", locales.c_str(), /*overwrite=*/1);
    // Runs on every way out, also when the ASSERT below returns early, so that later tests of this
    // process do not inherit the Turkish locale.
    const VrelOs::ScopeExit restore([] {
        std::setlocale(LC_CTYPE, "C");
        ::unsetenv("LOCPATH");
    });
    struct Case {
        const char* locale;
        std::vector<std::string> names;
        std::string checked;
        bool twins;
    };
    const Case cases[] = {
        {"tr_TR.UTF-8", {"SI", "\xC5\xBFI"}, "SI", true},  // The long s folds to s.
        {"tr_TR.ISO-8859-9", {"I", "\xFD"}, "I", false},   // A byte that is no UTF-8 is no letter.
    };
    for (const Case& checked : cases) {
        const fs::path folder = native(at(fromUtf8(checked.locale)));
        fs::create_directory(folder);
        for (const std::string& name : checked.names)
            std::ofstream(folder / name) << "x";
        ASSERT_NE(std::setlocale(LC_CTYPE, checked.locale), nullptr) << checked.locale;
        EXPECT_EQ(caseTwinOf(fromUtf8((folder / checked.checked).native())) != CaseTwin::None, checked.twins)
            << checked.locale;
        // Back to the plain locale before the next round creates its folder and files.
        std::setlocale(LC_CTYPE, "C");
    }
}

/// Names over a few letters that fold alike, some of more bytes than their folded forms, with and without a
/// plain beginning, so that a difference or another letter falls at every place: a name has a twin where
/// another of the folder folds as it does.
TEST_F(Files, AFolderOfManyNamesShowsExactlyTheTwinsThatFoldAlike) {
    const std::vector<std::wstring> endings = wordsOver(L"k\u212AKa", 85);
    std::vector<std::wstring> names;
    for (const std::wstring beginning : {L"", L"Road", L"road.", L"\u00c9"}) {
        // Starts at 1 because word 0 is empty, and with the empty beginning it would give a file
        // without a name.
        for (std::size_t number = 1; number < endings.size(); ++number) {
            if (number % 3 != 0)  // Leaves some names without the twins that they would have.
                names.push_back(beginning + endings[number]);
        }
    }
    const VrelFilename folder = at(L"names/");
    fs::create_directory(native(folder));
    for (const std::wstring& name : names)
        std::ofstream(native(folder + name)) << "x";
    for (const std::wstring& name : names) {
        // Counts the names that fold like this one, the name itself included, so more than one
        // means that there is a twin. This plain count is the yardstick for the lookup in the
        // folder.
        const bool hasTwin = std::ranges::count(names, foldCase(name), foldCase) > 1;
        EXPECT_EQ(caseTwinOf((folder + name).text()), hasTwin ? CaseTwin::OfName : CaseTwin::None) << name;
    }
}

TEST_F(Files, ASaveKeepsPermissionsAndLinks) {
    writeFile(at(L"file"), "old");
    // Mode 0640 differs from what a new file usually gets. A save that puts a new file in place of
    // the old one therefore has to carry the mode over.
    fs::permissions(native(at(L"file")), fs::perms(0640));
    fs::create_symlink("file", native(at(L"link")));
    // Saving through the link must change the file behind it. Had the link itself been replaced,
    // "file" would still read "old".
    EXPECT_EQ(saveFile(at(L"link").text(), "new"), SaveResult::Saved);
    EXPECT_EQ(contentOf(at(L"file")), "new");
    EXPECT_EQ(fs::status(native(at(L"file"))).permissions(), fs::perms(0640));
}

TEST_F(Files, ASaveReplacesNothingWhoseStatusCannotBeRead) {
    writeFile(at(L"read-only.txt"), "old");
    setReadOnly(at(L"read-only.txt"));
    writeFile(at(L"target.txt"), "old");
    fs::create_symlink("target.txt", native(at(L"linked.txt")));
    for (const wchar_t* const name : {L"read-only.txt", L"linked.txt"}) {
        // Without its status a name cannot be told to be read-only or to be a link, so both ways
        // of saving have to refuse. With times at -1 the fault lasts for the whole round.
        const ScopedFault unseen({.call = FileCall::Status, .times = -1, .pathContains = name});
        EXPECT_NE(saveFile(at(name).text(), "new"), SaveResult::Saved) << name;
        EXPECT_NE(replaceFile(at(name).text(), "new"), SaveResult::Saved) << name;
    }
    EXPECT_EQ(contentOf(at(L"read-only.txt")), "old");
    EXPECT_TRUE(fs::is_symlink(native(at(L"linked.txt"))));
    EXPECT_EQ(contentOf(at(L"target.txt")), "old");
}

TEST_F(Files, ASaveLooksOnceAtTheNameItReplaces) {
    writeFile(at(L"target.xml"), "old");
    fs::create_symlink("target.xml", native(at(L"link.xml")));
    // The first save in a folder also looks for old temporary files there. Getting that over with
    // now keeps its status calls out of the counts below.
    ASSERT_EQ(saveFile(at(L"other.xml").text(), "x"), SaveResult::Saved) << "sweeps the folder";
    // A link is looked at again as it is followed.
    for (const auto& [name, looks] : {std::pair(L"target.xml", 1), {L"link.xml", 2}, {L"new.xml", 1}}) {
        // A fault that never fails is a pure counter. Its number is read before the scope ends,
        // and a save that looked at the name more often than needed would show up in it.
        const ScopedFault counting({.call = FileCall::Status, .nth = kNeverFails, .pathContains = name});
        EXPECT_EQ(saveFile(at(name).text(), "new"), SaveResult::Saved);
        EXPECT_EQ(injectedMatches(), looks) << name;
    }
    EXPECT_EQ(contentOf(at(L"target.xml")), "new");
    EXPECT_TRUE(fs::is_symlink(native(at(L"link.xml"))));
}

TEST_F(Files, TheFilesInAFolderAreThoseTheFinderFindsEachWithItsStatusAtOneCall) {
    // Besides plain matches there are an ending in capitals, a name outside ASCII, a different
    // ending, one whose last letter merely resembles an l, and a folder that is itself called
    // Sub.xml.
    for (const wchar_t* const name :
         {L"Road.xml", L"Kerb.XML", L"Stra\u00dfe.xml", L"Notes.txt", L"Ends.xm\u0142", L"Sub.xml/x"})
        writeFile(at(L"Types/") + name, "road");
    const fs::path types = native(at(L"Types"));
    std::ofstream(types / "\xff.xml") << "a byte that is no character, before the ending";
    std::ofstream(types / "a\\b.xml") << "no path can name it";
    writeFile(at(L"elsewhere.xml"), "linked");
    // A link to a file is listed like a file. The dangling link, the link to a folder and the pipe
    // all have the right ending but must stay out.
    fs::create_symlink(native(at(L"elsewhere.xml")), types / "Link.xml");
    fs::create_symlink(native(at(L"nowhere")), types / "Dangling.xml");
    fs::create_directory_symlink(types / "Sub.xml", types / "Folder.xml");
    ASSERT_EQ(::mkfifo((types / "Pipe.xml").c_str(), 0600), 0);

    // The folder has to be found in another spelling too, and with the same result.
    for (const wchar_t* const folder : {L"Types", L"TYPES"}) {
        const std::optional<FilesInFolder> files = FilesInFolder::list(at(folder).text(), L".xml");
        ASSERT_TRUE(files) << folder;
        std::vector<std::wstring> names;
        std::vector<VrelFilename> paths;
        std::set<std::string_view> spellings;
        for (std::size_t file = 0; file < files->size(); ++file) {
            names.push_back(files->name(file));
            paths.push_back(at(folder) + names.back());
            spellings.insert(files->spelling(file));
        }
        EXPECT_THAT(names,
                    ElementsAre(L"Kerb.XML", L"Link.xml", L"Road.xml", L"Stra\u00dfe.xml", L"\xDCFF.xml"));
        // The listing and the finder reach their results separately, so they are held against each
        // other, order included.
        EXPECT_EQ(paths, VrelFileFinder().find(at(folder), L"*.xml", kFindFiles));
        EXPECT_EQ(spellings.size(), names.size());
        for (std::size_t file = 0; file < files->size(); ++file) {
            const std::wstring path = joinPath(at(folder).text(), names[file]);
            EXPECT_EQ(files->status(file), fileStatus(path)) << path;
            if (names[file] == L"Link.xml")
                continue;  // The listing looked at it already.
            // Arms the fault after the listing was made. The status is then read afresh and fails,
            // and the listing has to answer exactly as a direct question about the path does.
            const ScopedFault unseen({.call = FileCall::Status, .times = -1, .pathContains = names[file]});
            EXPECT_EQ(files->status(file), fileStatus(path)) << path << " under a fault";
        }
    }
    EXPECT_FALSE(FilesInFolder::list(at(L"Missing").text(), L".xml"));
    {
        // A folder that exists but cannot be listed gives no result at all, the same as a missing
        // one. An empty list would wrongly say that it holds no such files.
        const ScopedFault unlisted({.call = FileCall::List, .pathContains = L"Types"});
        EXPECT_FALSE(FilesInFolder::list(at(L"Types").text(), L".xml"));
    }

    // Positions in the sorted list that was checked above. They hold for the new listings below as
    // long as the same files are there.
    const std::size_t kerb = 0;
    const std::size_t link = 1;
    const std::size_t road = 2;
    {
        // Armed before the listing, unlike the counter for the road, because the listing itself
        // has to look at a link to learn what it leads to. Asking for the status later adds no
        // second look.
        const ScopedFault counting(
            {.call = FileCall::Status, .nth = kNeverFails, .pathContains = L"Link.xml"});
        const std::optional<FilesInFolder> files = FilesInFolder::list(at(L"Types").text(), L".xml");
        ASSERT_TRUE(files);
        EXPECT_EQ(files->status(link).size, 6);
        EXPECT_EQ(injectedMatches(), 1) << "the look that told the listing what the link is";
    }
    const std::optional<FilesInFolder> files = FilesInFolder::list(at(L"Types").text(), L".xml");
    ASSERT_TRUE(files);
    {
        const ScopedFault counting(
            {.call = FileCall::Status, .nth = kNeverFails, .pathContains = L"Road.xml"});
        EXPECT_EQ(files->status(road).size, 4);
        EXPECT_EQ(injectedMatches(), 1);
    }
    {
        // The frozen status stays at the 4 bytes of "road" although the file is rewritten with 9.
        // The listing must give the same stale answer that such a share would. The guard ends the
        // freeze before the checks that follow.
        const ScopeExit thaw(clearInjectedFaults);
        freezeStatus(at(L"Types/Road.xml").text());
        writeFile(at(L"Types/Road.xml"), "rewritten");
        EXPECT_EQ(files->status(road).size, 4) << "a share's cached status";
    }
    // Changed since the listing, the names are answered as the joined paths are.
    fs::remove(types / "Kerb.XML");
    fs::rename(types / "Road.xml", types / "ROAD.XML");
    // Kerb is gone and reported as missing. Road was renamed in case alone, so it is still found,
    // as a direct lookup by path would find it, now with the 9 bytes of "rewritten".
    EXPECT_EQ(files->status(kerb).kind, FileKind::Missing);
    EXPECT_EQ(files->status(road), fileStatus(at(L"Types/Road.xml").text()));
    EXPECT_EQ(files->status(road).size, 9);
}

TEST_F(Files, AFolderOfManyBlocksOfNamesIsListedWhole) {
    // Names long enough that the system lists them in several blocks; every tenth has a twin.
    std::vector<std::wstring> names;
    for (int number = 10'000; number < 12'000; ++number) {
        const std::wstring name = L"Shortcut " + std::to_wstring(number) + L" with a name of some length.xml";
        writeFile(at(L"Many/") + name, "");
        names.push_back(name);
        // Folding lowers the capital S, which makes a second file that differs in case alone.
        if (number % 10 == 0)
            writeFile(at(L"Many/") + foldCase(name), "");
    }
    const std::optional<FilesInFolder> files = FilesInFolder::list(at(L"Many").text(), L".xml");
    ASSERT_TRUE(files);
    // 2000 names and a twin for every tenth make 2200 files. A listing that lost or repeated
    // entries between two blocks would miss this number.
    EXPECT_EQ(files->size(), names.size() * 11 / 10);
    EXPECT_EQ(VrelFileFinder().find(at(L"Many"), L"*.xml", kFindFiles).size(), files->size());
    for (std::size_t number = 0; number < names.size(); number += 10)
        EXPECT_EQ(caseTwinOf((at(L"Many/") + names[number]).text()), CaseTwin::OfName) << names[number];
}

TEST_F(Files, ACopyNeverWritesThroughALinkAtItsOwnName) {
    const std::wstring source = at(L"source").text();
    writeFile(at(L"source"), "copied");
    writeFile(at(L"mine"), "mine");
    fs::create_symlink(native(at(L"mine")), native(at(L"link")));
    fs::create_symlink(native(at(L"nowhere")), native(at(L"dangling")));
    writeFile(at(L"closed/x"), "");
    // The folder gets its file x first, since nothing can be added once it is read-only.
    setReadOnly(at(L"closed"));

    EXPECT_FALSE(copyFile(source, at(L"link").text()));
    // Anything at the name counts as taken: a link, a link that leads nowhere, a file or a folder.
    // NameTaken differs from Failed, which is the answer when the name is free but the copy cannot
    // be made, as in the closed folder.
    for (const wchar_t* const taken : {L"link", L"dangling", L"mine", L"closed"})
        EXPECT_EQ(copyFileAsNew(source, at(taken).text()), NewCopy::NameTaken) << taken;
    EXPECT_EQ(contentOf(at(L"mine")), "mine");
    // Writing through the dangling link would have created this file, even though the link seemed
    // to lead nowhere.
    EXPECT_FALSE(fs::exists(native(at(L"nowhere"))));

    EXPECT_EQ(copyFileAsNew(source, at(L"new").text()), NewCopy::Made);
    EXPECT_EQ(contentOf(at(L"new")), "copied");
    EXPECT_EQ(copyFileAsNew(source, at(L"closed/y").text()), NewCopy::Failed);
    EXPECT_EQ(copyFileAsNew(at(L"missing").text(), at(L"other").text()), NewCopy::Failed);
    // At the name of an ordinary file copyFile does overwrite, in contrast to its refusal at a
    // link.
    EXPECT_TRUE(copyFile(source, at(L"mine").text()));
    EXPECT_EQ(contentOf(at(L"mine")), "copied");
}

TEST_F(Files, AnInjectedFaultFailsTheNthMatchingCallAndASaveLeavesTheOldFile) {
    const VrelFilename file = at(L"a.txt");
    ASSERT_EQ(saveFile(file.text(), "old"), SaveResult::Saved);
    // These are the steps of a save that can fail, and a failure at any of them has to fail the
    // save as a whole.
    for (const FileCall call : {FileCall::OpenForWrite, FileCall::Write, FileCall::Sync, FileCall::Rename}) {
        // Counts the matching calls of one kind and fails the second. The save of b.txt does not
        // match, so of the three saves of a.txt it is the middle one that is lost. The third puts
        // "old" back, which gives the next round the same start.
        const ScopedFault fault({.call = call, .nth = 2, .pathContains = L"a.txt"});
        EXPECT_EQ(saveFile(at(L"b.txt").text(), "other"), SaveResult::Saved) << "another path does not count";
        EXPECT_EQ(saveFile(file.text(), "new"), SaveResult::Saved) << "the first call passes";
        EXPECT_EQ(saveFile(file.text(), "lost"), SaveResult::Failed);
        EXPECT_EQ(saveFile(file.text(), "old"), SaveResult::Saved) << "the third passes again";
        EXPECT_EQ(injectedFailures(), 1);
    }
    EXPECT_EQ(readFile(file.text()), "old");
    // The failed saves must also leave no temporary files behind, so the folder holds the two
    // saved files and nothing else.
    EXPECT_THAT(filesIn(at(L"")), ElementsAre(Key("a.txt"), Key("b.txt")));
    {
        // Without pathContains the fault applies to every path, and times at -1 keeps it going
        // until the scope ends. That is why both reads fail and the read after the brace works
        // again.
        const ScopedFault fault({.call = FileCall::OpenForRead, .times = -1, .error = EACCES});
        EXPECT_EQ(readFile(file.text()), std::nullopt);
        EXPECT_EQ(readFile(file.text()), std::nullopt);
    }
    EXPECT_EQ(readFile(file.text()), "old");
    const ScopedFault fault({.call = FileCall::MakeFolder});
    EXPECT_EQ(createFolders(at(L"x/y").text()), FolderCreation::Failed);
}

TEST_F(Files, ASaveRemovesTheTemporaryFilesOfKilledSavesOnceTheyAreAnHourOld) {
    using namespace std::chrono_literals;
    struct Leftover {
        const wchar_t* path;
        fs::file_time_type::duration age;
        bool removed;
    };
    // A leftover has a dot, sixteen lower-case hexadecimal digits and ".tmp", and it must be more
    // than an hour old. The later rows break one part of this each: capital digits, fifteen
    // digits, no dot, a further ending. The last row has the right name but lies in another
    // folder.
    const Leftover leftovers[] = {
        {L"d/.0123456789abcdef.tmp", 2h, true},
        {L"d/.fedcba9876543210.tmp", 50min, false},  // A save that is still under way.
        {L"d/.0123456789abcdef.tmp", -2h, false},    // Written by a clock that runs ahead.
        {L"d/.0123456789ABCDEF.tmp", 2h, false},
        {L"d/.0123456789abcde.tmp", 2h, false},
        {L"d/0123456789abcdef.tmp", 2h, false},
        {L"d/.0123456789abcdef.tmp.xml", 2h, false},
        {L"e/.0123456789abcdef.tmp", 2h, false},  // Beside no file that was saved.
    };
    // One process sweeps a folder once an hour at most, so each case has folders of its own.
    int round = 0;
    for (const auto& [path, age, removed] : leftovers) {
        const VrelFilename folder = at(L"case" + std::to_wstring(++round));
        const VrelFilename leftover = folder + path;
        writeFile(folder + L"d/saved.xml", "old");
        writeFile(leftover, "left");
        // A negative age puts the time into the future, which must count as new and not as very
        // old.
        fs::last_write_time(native(leftover), fs::file_time_type::clock::now() - age);
        EXPECT_EQ(saveFile((folder + L"d/saved.xml").text(), "new"), SaveResult::Saved);
        EXPECT_EQ(fs::exists(native(leftover)), !removed) << native(leftover);
        EXPECT_EQ(readFile((folder + L"d/saved.xml").text()), "new");
    }

    const VrelFilename stuck = at(L"stuck/.0123456789abcdef.tmp");
    writeFile(stuck, "left");
    fs::last_write_time(native(stuck), fs::file_time_type::clock::now() - 2h);
    // The removal is tried, as the one failure shows, but tidying up is a side task. When it
    // fails, the save itself still has to succeed.
    const ScopedFault fault({.call = FileCall::Remove, .pathContains = L".tmp"});
    EXPECT_EQ(saveFile(at(L"stuck/saved.xml").text(), "new"), SaveResult::Saved) << "a leftover that stays";
    EXPECT_EQ(injectedFailures(), 1);
    EXPECT_EQ(readFile(at(L"stuck/saved.xml").text()), "new");
}

TEST_F(Files, FindersListInNameOrderAndDoNotFollowLinks) {
    for (const wchar_t* const name : {L"d/b.XML", L"d/a.xml", L"d/c.txt", L"d/sub.xml/e.xml"})
        writeFile(at(name), "");
    // The link leads back to its own folder, so a recursive search that followed it would find the
    // same files over and over.
    fs::create_directory_symlink(".", native(at(L"d/loop")));
    mkfifo(native(at(L"d/pipe.xml")).c_str(), 0600);
    EXPECT_THAT(VrelRecursiveFileFinder().find(at(L"d"), L"*.xml", kFindFiles),
                ElementsAre(at(L"d/a.xml"), at(L"d/b.XML"), at(L"d/sub.xml/e.xml")));
    // A link to a folder is listed as a folder even though the recursive search does not enter it.
    EXPECT_THAT(VrelFileFinder().find(at(L"d"), L"*", kFindFolders),
                ElementsAre(at(L"d/loop"), at(L"d/sub.xml")));
    // Opening a pipe that nobody writes to would block the reader, so anything that is not a
    // regular file has to be refused before that.
    EXPECT_EQ(readFile(at(L"d/pipe.xml").text()), std::nullopt);
}

TEST_F(Files, TheRegistryKeepsAnyTextAndDropsACutLine) {
    const RegistryKey key(RegistryRoot::CurrentUser, L"A\\B");
    // The registry file separates its fields with tabs and its entries with line breaks. A value
    // holding these characters, or a percent sign followed by digits, must not be mistaken for
    // structure or for an escape.
    const std::wstring odd = L" tab\t line\n 100%41 é ";
    ASSERT_TRUE(key.write(L"Odd", odd) && key.write(L"Path", L"/a/long/path"));
    EXPECT_EQ(RegistryKey(RegistryRoot::CurrentUser, L"a").subKey(L"b").read(L"ODD"), odd);
    EXPECT_FALSE(RegistryKey(RegistryRoot::LocalMachine, L"A").exists());

    const std::string whole = contentOf(VrelFilename(registryFilePath()));
    // Takes away the final line break and the end of the last value. What is left could pass for a
    // shorter path, so the missing break has to be enough to drop the line, while the lines before
    // it stay valid.
    writeFile(VrelFilename(registryFilePath()), whole.substr(0, whole.size() - 6));
    EXPECT_EQ(key.read(L"Path"), std::nullopt);
    EXPECT_EQ(key.read(L"Odd"), odd);
}

TEST_F(Files, XmlTextsComeBackExactlyOrFailTheSave) {
    // Puts the same text into an element and into an attribute, because XML treats line breaks and
    // blanks differently in the two places.
    const auto save = [&](const std::wstring& text) {
        VrelXmlDocument document;
        const VrelXmlNode element = appendXmlElement(document.node(), "e");
        element.setText(text);
        setXmlStringAttribute(element, "a", text);
        return document.save(at(L"a.xml"));
    };
    // A parser turns a plain "\r\n" into "\n" and, in an attribute, tabs and line breaks into
    // blanks. These characters come back just when the save writes them as character references.
    for (const std::wstring text : {L"", L"  ", L" a\r\nb\tc\n", L"<&\"'>]]>", L"🚧"}) {
        ASSERT_EQ(save(text), SaveResult::Saved);
        VrelXmlDocument document;
        ASSERT_TRUE(document.load(at(L"a.xml")));
        EXPECT_EQ(document.node().selectSingleNode("e").text(), text);
        EXPECT_EQ(getXmlStringAttribute(document.node().selectSingleNode("e"), "./@a"), text);
        std::vector<std::wstring> read;
        const auto take = [&read](VrelXmlNode element) {
            read.push_back(getXmlStringAttribute(element, "a"));
            return true;
        };
        EXPECT_TRUE(VrelXmlDocument::readElements(at(L"a.xml"), take, [] {}));
        EXPECT_THAT(read, ElementsAre(text)) << "read element by element";
    }
    // XML 1.0 cannot hold these characters even as references, so the save has to fail rather than
    // write a file that no longer loads. The explicit length of 3 keeps the text behind the zero,
    // where a plain literal would end.
    for (const std::wstring& text : {std::wstring(L"a\0b", 3), std::wstring(L"\x01"), fromUtf8("\xFF")})
        EXPECT_EQ(save(text), SaveResult::Failed);
}

TEST_F(Files, OnlyWellFormedXmlWithoutADoctypeLoads) {
    // In order: nothing at all, an element left open, two root elements, a repeated attribute, an
    // undeclared entity and a doctype. Both ways of reading have to refuse them all.
    for (const char* const bytes :
         {"", "<a>", "<a/><b/>", "<a x='1' x='2'/>", "<a>&nope;</a>", "<!DOCTYPE a><a/>"}) {
        writeFile(at(L"a.xml"), bytes);
        EXPECT_FALSE(VrelXmlDocument().load(at(L"a.xml"))) << bytes;
        EXPECT_FALSE(VrelXmlDocument::readElements(
            at(L"a.xml"), [](VrelXmlNode) { return true; }, [] {}))
            << bytes;
    }
    const std::u16string wide = u"\uFEFF<?xml version='1.0' encoding='UTF-16'?><a>é</a>";
    // The text contains zero bytes, so its length is given, and given in bytes: two for each
    // UTF-16 unit. The mark at its start tells the parser the byte order, which is that of the
    // machine.
    writeFile(at(L"a.xml"), {reinterpret_cast<const char*>(wide.data()), 2 * wide.size()});
    std::string name;
    EXPECT_TRUE(VrelXmlDocument::readElements(
        at(L"a.xml"), [&](VrelXmlNode element) { return !(name = element.name()).empty(); }, [] {}));
    EXPECT_EQ(name, "a");
    VrelXmlDocument document;
    ASSERT_TRUE(document.load(at(L"a.xml")));
    ASSERT_EQ(document.save(at(L"a.xml")), SaveResult::Saved);
    // Whatever the encoding of the file that was loaded, the save writes UTF-8.
    EXPECT_THAT(contentOf(at(L"a.xml")), HasSubstr("<a>é</a>"));
}

TEST_F(Files, PathsFromTheRootFindWhatXPathFinds) {
    writeFile(at(L"a.xml"),
              "<?Shortcut pi?><ProjectInfo><X><ProjectInfo><Shortcuts><Shortcut n='1'/><Shortcut n='2'/>"
              "</Shortcuts></ProjectInfo></X><Shortcuts><Shortcut n='3'/><p:Shortcut n='4' xmlns:p='u'/>"
              "<!--Shortcut--><Shortcut n='5'><Shortcuts><Shortcut n='6'/></Shortcuts></Shortcut></Shortcuts>"
              "<ProjectDesc>d</ProjectDesc></ProjectInfo>");
    VrelXmlDocument document;
    ASSERT_TRUE(document.load(at(L"a.xml")));
    // Reduces the nodes to their pointers, so that the comparison covers which nodes were found
    // and in what order, not merely nodes that look alike.
    const auto natives = [](const std::vector<VrelXmlNode>& nodes) {
        std::vector<pugi::xml_node_struct*> found;
        std::ranges::transform(nodes, std::back_inserter(found), &VrelXmlNode::native);
        return found;
    };
    // The last Shortcut in the document, nested inside another one. A path that starts with //
    // searches from the root, so starting from this node must give the same result as starting
    // from the document.
    const VrelXmlNode deep = document.node().selectNodes("/descendant::Shortcut").back();
    for (const std::string path : {"//ProjectInfo/Shortcuts/Shortcut", "//Shortcuts/Shortcut", "//Shortcut",
                                   "//ProjectInfo", "//ProjectInfo/ProjectDesc", "//X/ProjectInfo/Shortcuts",
                                   "//Shortcut/Shortcuts/Shortcut", "//Missing/Shortcut"}) {
        // The same path in a form that only XPath itself can answer.
        const std::string spelledOut = "/descendant-or-self::node()/" + path.substr(2);
        for (const VrelXmlNode context : {document.node(), deep}) {
            const auto expected = natives(context.selectNodes(spelledOut.c_str()));
            EXPECT_EQ(natives(context.selectNodes(path.c_str())), expected) << path;
            EXPECT_EQ(context.selectSingleNode(path.c_str()).native(),
                      expected.empty() ? nullptr : expected.front())
                << path;
        }
    }
    // These are the elements numbered 1, 2, 3 and 5. Number 4 has a prefix and so another name,
    // the Shortcuts around 6 lies in a Shortcut and not in a ProjectInfo, and the comment and the
    // processing instruction are no elements.
    EXPECT_THAT(document.node().selectNodes("//ProjectInfo/Shortcuts/Shortcut"), SizeIs(4));
    EXPECT_FALSE(VrelXmlNode().selectSingleNode("//Shortcut"));
}

TEST_F(Files, AFileIsReadInPiecesAndALargeDocumentElementByElement) {
    std::string bytes = "<all>";
    for (int i = 0; i < 20'000; ++i)
        bytes += "<e i='" + std::to_string(i) + "'/>";
    bytes += "</all>";
    writeFile(at(L"a.xml"), bytes);
    // A piece size of 0 is treated as 1, or reading would never advance. The other sizes cover
    // many pieces, a piece that is exactly the file, and one that is larger than the file.
    for (const std::size_t pieceSize : {std::size_t{0}, std::size_t{7}, bytes.size(), bytes.size() + 1}) {
        std::string joined;
        int lastPieces = 0;
        EXPECT_TRUE(readFileInPieces(at(L"a.xml").text(), pieceSize, [&](std::string_view piece, bool last) {
            EXPECT_LE(piece.size(), std::max<std::size_t>(pieceSize, 1));
            // Adds 1 when the piece is marked as the last, so the total of 1 means that the mark
            // came once, even where the file ends exactly with a piece.
            lastPieces += last;
            joined += piece;
            return true;
        }));
        EXPECT_TRUE(joined == bytes && lastPieces == 1) << pieceSize;
    }
    int pieces = 0;
    EXPECT_FALSE(
        readFileInPieces(at(L"a.xml").text(), 7, [&](std::string_view, bool) { return ++pieces < 3; }));
    EXPECT_EQ(pieces, 3) << "reading ends where the taker says";
    EXPECT_FALSE(readFileInPieces(at(L"missing").text(), 7, [](std::string_view, bool) { return true; }));
    writeFile(at(L"empty"), "");
    // An empty file still delivers one piece, empty and marked as last, so that a taker which
    // finishes its work on the last piece gets its turn.
    EXPECT_TRUE(readFileInPieces(at(L"empty").text(), 7,
                                 [](std::string_view piece, bool last) { return piece.empty() && last; }));

    int depth = 0, deepest = 0, elements = 0;
    std::wstring last;
    const auto start = [&](VrelXmlNode element) {
        // The start callback goes one level down and the end callback one level up. A depth of 0
        // afterwards proves that each start had its end, and 2 is the deepest level, an e inside
        // all.
        deepest = std::max(deepest, ++depth);
        ++elements;
        last = getXmlStringAttribute(element, "i");
        return true;
    };
    EXPECT_TRUE(VrelXmlDocument::readElements(at(L"a.xml"), start, [&] { --depth; }));
    // The 20'000 small elements and the one around them make 20'001.
    EXPECT_TRUE(elements == 20'001 && deepest == 2 && depth == 0 && last == L"19999");
    elements = 0;
    EXPECT_FALSE(VrelXmlDocument::readElements(
        at(L"a.xml"), [&](VrelXmlNode) { return ++elements < 10; }, [] {}));
    EXPECT_EQ(elements, 10) << "reading ends where the caller says";
}

TEST(FileNames, AreMadeSafeForBothSystems) {
    // Windows drops the blanks that end the part before the first dot before it looks for a device.
    for (auto [name, safe] : std::map<std::wstring, std::wstring>{{L"../a\\b:c*?", L"_._a_b_c__"},
                                                                  {L"CON.1", L"_CON.1"},
                                                                  {L"CON .x", L"_CON .x"},
                                                                  {L"CON  .txt", L"_CON  .txt"},
                                                                  {L"COM\u00B9 .x", L"_COM\u00B9 .x"},
                                                                  {L"nul . .x", L"_nul . .x"},
                                                                  {L"Lpt0  ..x", L"_Lpt0  ..x"},
                                                                  {L"aux ", L"_aux "},
                                                                  {L"PRN   ", L"_PRN   "},
                                                                  {L"CON. .x", L"_CON. .x"},
                                                                  {L"CON x.y", L"CON x.y"},
                                                                  {L"CONSOLE .x", L"CONSOLE .x"},
                                                                  {L"COM10 .x", L"COM10 .x"},
                                                                  {L"Main road", L"Main road"},
                                                                  {L"com\u00B9", L"_com\u00B9"},
                                                                  {L"LPT\u00B2.x", L"_LPT\u00B2.x"},
                                                                  {L"COM\u00B3", L"_COM\u00B3"},
                                                                  {L"COM\u2074", L"COM\u2074"}}) {
        std::wstring stem = name;
        // Works in place, which is why a copy is passed and the original name is kept for the
        // message. "../a\\b:c*?" becomes "_._a_b_c__": the first dot and each forbidden character
        // turn into an underscore. A device name gets one in front instead. Superscript 1 to 3
        // count as its digit, superscript 4 does not, and neither COM10 nor "CON x" is a device.
        sanitizeFileName(stem);
        EXPECT_EQ(stem, safe) << VrelOs::toUtf8(name);
    }
}

}  // namespace
