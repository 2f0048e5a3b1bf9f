// Measures the module on generated projects, and ends with each figure beside its target.
//
// usage: vrel_bench [--benchmark_...] FOLDER [DRAWINGS] [--large]
// FOLDER must not exist yet. DRAWINGS is the size of the standard project; the others scale with it. With
// --large, a project thirty times its size is opened too.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench/generated_project.h"
#include "datashortcut/working_folder_config.h"
#include "platform/base/entity_base.h"
#include "platform/base/reporting.h"
#include "platform/host/application.h"
#include "platform/objects/drawings.h"
#include "product/product.h"

using namespace VrelDataSharing;
namespace fs = std::filesystem;

namespace {

// Used when DRAWINGS is left out. It gives projects of 50, 500 and 5,000 drawings, and one of
// 15,000 with --large.
constexpr std::size_t kStandardDrawings = 500;
// An odd number, so the median is the time of one actual repetition and not the mean of two.
constexpr int kRepetitions = 9;
// The modes reach execl through data(), so they must stay views of whole string literals, which
// end in a null character.
constexpr std::string_view kMemoryMode = "--peak-memory";
constexpr std::string_view kLatencyMode = "--file-latency";
constexpr std::string_view kReferencingCallsMode = "--referencing-calls";
constexpr std::string_view kPublishingCallsMode = "--publishing-calls";
constexpr std::string_view kLargeOption = "--large";

VrelDataSharingManager& manager() { return *VrelDataSharingManager::getInstance(); }

fs::path native(const VrelFilename& path) { return VrelOs::toUtf8(path.text()); }

/// Each repetition is one timed call, between an untimed preparation and an untimed clean-up.
void measure(
    const char* name, const std::function<void()>& prepare, const std::function<void()>& timed,
    const std::function<void()>& cleanUp = [] {}) {
    // Captured by value, because the benchmark runs only in RunSpecifiedBenchmarks, after this
    // call has returned. Whatever the given functions refer to must live until then; for most of
    // them those are local variables of run().
    const auto repetition = [=](benchmark::State& state) {
        prepare();
        // The clock runs only during this loop, which Iterations(1) lets turn once, so the calls
        // around it stay out of the figure.
        for ([[maybe_unused]] const auto iteration : state)
            timed();
        cleanUp();
    };
    // Wall-clock time is reported, since the calling thread's processor time would leave out waits
    // for files and work done on other threads.
    benchmark::RegisterBenchmark(name, repetition)
        ->Iterations(1)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly()
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

// Keeps the medians by benchmark name, so that run() can set one against another once the
// benchmarks have finished. The other aggregates, such as mean and deviation, are neither kept nor
// printed.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name != "median")
                continue;
            // The function name is the one given to measure(), without the suffixes for
            // iterations, repetitions and real time that the full run name carries.
            m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            ConsoleReporter::ReportRuns({run});
        }
    }

    /// In milliseconds.
    double median(const std::string& name) { return m_medians[name]; }
    // Both names must be spelled as they were registered: one that has not run is added by
    // operator[] and reads as 0.
    double ratio(const std::string& a, const std::string& b) { return m_medians[a] / m_medians[b]; }

private:
    std::map<std::string, double> m_medians;
};

std::string readText(const fs::path& file) {
    std::ifstream stream(file);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The yardstick for opening a project: the bare cost of walking its shortcut folder and reading
// the files one after another on a single thread, with nothing parsed.
void listAndReadFiles(const GeneratedProject& project) {
    std::array<char, 1 << 16> buffer;
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(native(project.folder()) / "_Shortcuts")) {
        if (!entry.is_regular_file())
            continue;
        const int file = ::open(entry.path().c_str(), O_RDONLY);
        // When the open fails, the descriptor is -1 and the read fails too, so this one check
        // covers both calls and an empty file. A single read takes at most 65,536 bytes.
        require(::read(file, buffer.data(), buffer.size()) > 0, "a file is read");
        ::close(file);
    }
}

std::vector<fs::path> listFiles(const GeneratedProject& project) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(native(project.folder()) / "_Shortcuts")) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    return files;
}

/// As many threads as the open may keep busy, each taking the next file.
void listAndReadFilesInParallel(const GeneratedProject& project) {
    // Listed before the threads start, so that they share a fixed vector and need no lock; only
    // the index changes.
    const std::vector<fs::path> files = listFiles(project);
    std::atomic<std::size_t> next = 0;
    const auto readSome = [&] {
        std::array<char, 1 << 16> buffer;
        // The atomic increment hands each index to one thread. With 3 files and 2 threads, indexes
        // 0 to 2 are read, and each thread stops at its first index of 3 or more.
        for (std::size_t index = next++; index < files.size(); index = next++) {
            const int file = ::open(files[index].c_str(), O_RDONLY);
            require(::read(file, buffer.data(), buffer.size()) > 0, "a file is read");
            ::close(file);
        }
    };
    // Declared after the list, the index and the lambda, so it is destroyed first: the jthreads
    // join there, while what they refer to still exists. The function therefore returns only once
    // the files are read.
    std::vector<std::jthread> threads(VrelDataSharingUtils::getMaximumThreads4ReadingShortcuts(false));
    for (std::jthread& thread : threads)
        thread = std::jthread(readSome);
}

// The untimed preparation is the same open. Whichever project the previous benchmark left active,
// the timed call opens one that has just been opened.
void measureOpening(const char* name, const GeneratedProject& project) {
    const auto open = [&project] { project.open(); };
    measure(name, open, open);
}

// The validation takes no project and works on the active one, so the preparation has to activate
// the right one first.
void measureValidation(const char* name, const GeneratedProject& project) {
    measure(
        name, [&project] { project.open(); },
        [] { require(manager().validateDataShortcuts(), "the validation runs"); });
}

void measurePublishing(const GeneratedProject& project, ZkDbDatabase& drawing) {
    // The ids are collected once and used by every repetition, so the drawing must stay open until
    // the benchmarks have run.
    const ZkDbObjectIdArray objects = drawing.objectIds(VrelDbEntityBase::desc());
    const auto publish = [&drawing, objects] {
        require(manager().publishDataShortcuts(&drawing, objects), "publishing succeeds");
    };
    // Finds what was published by its source drawing and deletes those shortcut files. Otherwise
    // the next preparation would fail, since GeneratedProject::open insists on the exact number of
    // shortcuts the project was generated with.
    const auto unpublish = [&drawing] {
        VrelShortcutList published;
        manager().getDataShortcuts(published, drawing.originalFileName(), kTypeNone);
        for (const VrelShortcutPair& shortcut : published)
            fs::remove(VrelOs::toUtf8(shortcut.getValue()->getShortcutFilePath()));
    };
    measure(
        "publish", [&project] { project.open(); }, publish, unpublish);
}

// Takes the shortcuts of the first drawings, numbered from 0, with one createReferences call per
// source drawing. No target is passed: the references go into the working drawing, so the caller
// must have opened the project and switched to the target before.
void referenceFrom(const VrelFilename& project, std::size_t drawings) {
    for (std::size_t number = 0; number < drawings; ++number) {
        VrelShortcutList shortcuts;
        manager().getDataShortcuts(shortcuts, drawingFileOf(project, number).text(), kTypeNone);
        require(manager().createReferences(shortcuts), "references are created");
    }
}

// The drawing returned is still the working drawing, and the project still the active one. The
// caller owns it, and must switch away before destroying it.
std::unique_ptr<ZkDbDatabase> referenceDrawings(const GeneratedProject& project, std::size_t drawings) {
    project.open();
    auto consumer = VrelDrawings::create();
    consumer->saveAs(project.folder() + L"consumer.drawing");
    VrelProduct::switchToDrawing(consumer.get());
    referenceFrom(project.folder(), drawings);
    return consumer;
}

/// Into a new drawing each time, which is the working drawing only while it lasts.
void measureReferencing(const char* name, const GeneratedProject& project, std::size_t drawings) {
    // The preparation and the clean-up share one drawing, but std::function needs copyable
    // captures, which a unique_ptr is not. The shared pointer around it lets every copy see the
    // same drawing.
    const auto target = std::make_shared<std::unique_ptr<ZkDbDatabase>>();
    const auto prepare = [&project, target] {
        project.open();
        *target = VrelDrawings::create();
        require((*target)->saveAs(project.folder() + L"referencing.drawing") == Tolv::eOk,
                "a drawing is saved");
        VrelProduct::switchToDrawing(target->get());
    };
    // The product is switched away first, so that it is not left with a pointer to a destroyed
    // drawing.
    const auto cleanUp = [target] {
        VrelProduct::switchToDrawing(nullptr);
        target->reset();
    };
    measure(
        name, prepare, [&project, drawings] { referenceFrom(project.folder(), drawings); }, cleanUp);
}

/// Gives every object of the drawings new content, as their authors would.
void editDrawings(const VrelFilename& project, std::size_t drawings) {
    // Works on the files and not on open drawings: each one is read, changed, saved and released
    // before the next, so only one is in memory at a time.
    for (std::size_t number = 0; number < drawings; ++number) {
        const auto drawing = ZkDbDatabase::readFile(drawingFileOf(project, number));
        require(drawing != nullptr, "a drawing is read");
        for (const ZkDbObjectId id : drawing->objectIds(VrelDbEntityBase::desc()))
            VrelDbObjectPtr<VrelDbEntityBase>(id, kForWrite)->setPoints({{0, 0, 1}, {50, 10, 2}});
        require(drawing->save() == Tolv::eOk, "a drawing is saved");
    }
}

void measureEditedSynchronizing(const char* name, const GeneratedProject& project, ZkDbDatabase& consumer,
                                std::size_t drawings) {
    // The edit belongs in the preparation because the consumer lives through all repetitions:
    // after the first, its references would already be synchronised. The project is opened after
    // the files have changed, so neither the edit nor the open is timed.
    const auto prepare = [&project, drawings] {
        editDrawings(project.folder(), drawings);
        project.open();
    };
    measure(name, prepare,
            [&consumer] { require(manager().synchronizeReferences(&consumer), "synchronising succeeds"); });
}

// Reads the kernel's high-water mark of resident memory. The loop stops just behind the label, so
// the next word is the number; if the label is not found, the answer is 0.
double peakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word && word != "VmHWM:") {
    }
    double kilobytes = 0;
    status >> kilobytes;
    return kilobytes;
}

void openProject(const char* project) {
    require(manager().setActiveProject(VrelFilename(VrelOs::fromUtf8(project)), L"", L""),
            "the project opens");
}

/// Runs in a process of its own, where nothing else has raised the peak, and leaves its figures in a file:
/// after the first open, and after opening the project again.
void writeMemoryGrowth(const char* project, const char* resultFile) {
    // The manager is used once before the starting figure is taken, so that what its creation
    // costs is not counted as growth through the project.
    manager().getWorkingFolder();
    const double before = peakResidentKilobytes();
    std::ofstream result(resultFile);
    for (int open = 0; open < 2; ++open) {
        openProject(project);
        // Both figures are measured from the same start, and a peak does not fall when memory is
        // released. With 100,000 shortcuts, a growth of 250,000 kB gives 2.5. A second figure
        // above the first means that reopening needed more memory than the first open.
        result << (peakResidentKilobytes() - before) /
                      static_cast<double>(manager().getNumberOfDataShortcuts())
               << ' ';
    }
}

/// The latency library's switch and counters, in a process that preloads it.
class FileLatency {
public:
    FileLatency() : m_switch(find("vrelFileLatency")), m_calls(find("vrelFileCalls")) {}

    /// Answers how many calls were slowed down since the last switch, on all threads.
    long turn(bool on) const { return m_switch(on); }
    // Counts since the last switch, so it has to be read before turn(), which starts the counts
    // anew.
    long calls(bool thisThreadOnly) const { return m_calls(thisThreadOnly); }

private:
    using Function = long (*)(bool);
    // Looked up at run time, so this program starts without the library as well; only the modes
    // that use the latency need it preloaded. Both functions take a bool and answer a long, so one
    // pointer type serves them.
    static Function find(const char* name) {
        const auto function = reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
        require(function != nullptr, "the latency library is preloaded");
        return function;
    }

    Function m_switch;
    Function m_calls;
};

/// One operation under the latency: its time, and the calls it made, those of the refresh of the active
/// project that closes it apart.
struct UnderLatency {
    double milliseconds = 0;
    long calls = 0;            ///< Before the closing refresh, on all threads.
    long mainThreadCalls = 0;  ///< The same, on the thread that called the operation.
    long refreshCalls = 0;
};

// Runs the operation with the latency on and splits its calls at the last refresh. If 150 calls
// were made and 120 of them came before that refresh, the result holds 120 and 30. The time is not
// split: it covers the refresh too.
UnderLatency measureUnderLatency(const std::function<void()>& operation) {
    // A refresh activates the project again, as its trace tells; the last one closes the operation.
    const std::wstring refreshBegins = L"begin VrelDataSharing::VrelDataSharingManagerImpl::setActiveProject";
    const FileLatency latency;
    std::optional<std::pair<long, long>> beforeRefresh;
    const VrelOs::SinkRedirection watchTrace(logSink(), [&](const std::wstring& text,
                                                            VrelLogSeverity severity) {
        // Each refresh overwrites the counts of the one before, which leaves those of the last. Of
        // the other lines, only warnings and worse are printed while the sink is redirected.
        if (text == refreshBegins)
            beforeRefresh = {latency.calls(/*thisThreadOnly=*/false), latency.calls(/*thisThreadOnly=*/true)};
        else if (severity >= kLogWarning)
            VrelOs::printErrorLine(text);
    });
    latency.turn(/*on=*/true);
    const auto start = std::chrono::steady_clock::now();
    operation();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    // Read before the switch, because turning the latency off starts each thread's count anew. The
    // count of all threads is the answer of the switch itself.
    const long mainThreadCalls = latency.calls(/*thisThreadOnly=*/true);
    const long calls = latency.turn(/*on=*/false);
    // Without any refresh in the trace, all calls belong to the operation and the refresh gets 0.
    const auto [callsBefore, mainThreadCallsBefore] =
        beforeRefresh.value_or(std::pair(calls, mainThreadCalls));
    return {elapsed.count(), callsBefore, mainThreadCallsBefore, calls - callsBefore};
}

/// Runs in a process of its own, with the latency library preloaded, and leaves in a file the validation's
/// time in milliseconds, and the opens and stats it made per shortcut and per source drawing.
void writeValidationUnderLatency(const char* project, const char* resultFile) {
    // Opened while the latency is still off, so the calls of this open are not counted.
    openProject(project);
    const auto shortcuts = static_cast<double>(manager().getNumberOfDataShortcuts());
    const UnderLatency validation =
        measureUnderLatency([] { require(manager().validateDataShortcuts(), "the validation runs"); });
    // Here the closing refresh is counted in. With 10,000 shortcuts from drawings of 20 objects
    // there are 500 drawings, so 550 calls give 0.055 per shortcut and 1.1 per drawing.
    const long calls = validation.calls + validation.refreshCalls;
    std::ofstream(resultFile) << validation.milliseconds << ' ' << static_cast<double>(calls) / shortcuts
                              << ' ' << static_cast<double>(calls) / (shortcuts / kObjectsPerDrawing);
}

/// Runs in a process of its own, with the latency library preloaded, and leaves in a file: the time of
/// creating the references of the given number of drawings and the calls per drawing on the calling thread;
/// then, once those drawings are edited, the time of synchronising the references, its calls per drawing
/// before the closing refresh, and the refresh's per shortcut.
void writeReferencingUnderLatency(const char* project, std::size_t drawings, const char* resultFile) {
    // A process started by exec keeps the environment that useFolder() set, but nothing from the
    // parent's memory, so the operations and sinks are set up again here.
    VrelProduct::registerOperations();
    commandLineSink().replace({});
    eventSink().replace({});
    openProject(project);
    const VrelFilename folder(VrelOs::fromUtf8(project));
    auto target = VrelDrawings::create();
    require(target->saveAs(folder + L"calls.drawing") == Tolv::eOk, "a drawing is saved");
    VrelProduct::switchToDrawing(target.get());
    const UnderLatency creation = measureUnderLatency([&] { referenceFrom(folder, drawings); });

    // Both steps run with the latency off, between the two measurements. The project is opened
    // again after the edit, so that the synchronisation starts from the changed files.
    editDrawings(folder, drawings);
    openProject(project);
    const UnderLatency synchronization = measureUnderLatency(
        [&] { require(manager().synchronizeReferences(target.get()), "synchronising succeeds"); });
    VrelProduct::switchToDrawing(nullptr);
    const auto perDrawing = [drawings](long calls) { return static_cast<double>(calls) / drawings; };
    // The order is a contract with run(), which reads the figures by position. Creation counts the
    // calling thread alone, synchronisation all threads: 150 calls for 50 drawings give 3.
    std::ofstream(resultFile) << creation.milliseconds << ' ' << perDrawing(creation.mainThreadCalls) << ' '
                              << synchronization.milliseconds << ' ' << perDrawing(synchronization.calls)
                              << ' '
                              << static_cast<double>(synchronization.refreshCalls) /
                                     static_cast<double>(manager().getNumberOfDataShortcuts());
}

/// Runs in a process of its own, with the latency library preloaded, and leaves in a file the time of
/// publishing the objects of the project's drawing "new.drawing", the calls per object published before the
/// closing refresh, and the refresh's per shortcut. The shortcut files written are removed again.
void writePublishingUnderLatency(const char* project, const char* resultFile) {
    openProject(project);
    const auto drawing = ZkDbDatabase::readFile(VrelFilename(VrelOs::fromUtf8(project)) + L"new.drawing");
    require(drawing != nullptr, "a drawing is read");
    const ZkDbObjectIdArray objects = drawing->objectIds(VrelDbEntityBase::desc());
    const UnderLatency publishing = measureUnderLatency(
        [&] { require(manager().publishDataShortcuts(drawing.get(), objects), "publishing succeeds"); });
    // Counted after publishing and before the files are removed, so the new shortcuts are included
    // in the number that the refresh is divided by.
    const auto shortcuts = static_cast<double>(manager().getNumberOfDataShortcuts());
    VrelShortcutList published;
    manager().getDataShortcuts(published, drawing->originalFileName(), kTypeNone);
    for (const VrelShortcutPair& shortcut : published)
        fs::remove(VrelOs::toUtf8(shortcut.getValue()->getShortcutFilePath()));
    std::ofstream(resultFile) << publishing.milliseconds << ' '
                              << static_cast<double>(publishing.calls) / static_cast<double>(objects.size())
                              << ' ' << static_cast<double>(publishing.refreshCalls) / shortcuts;
}

/// Runs this program anew in one of its modes, and answers the figures that it left.
std::vector<double> measureInChild(std::string_view mode, const GeneratedProject& project,
                                   const fs::path& resultFile, const char* preload = nullptr,
                                   std::size_t drawings = 0) {
    const fs::path folder = native(project.folder());
    // Passed in every mode, even as 0, because main() recognises a mode only when there are
    // exactly five arguments, the program name included.
    const std::string drawingCount = std::to_string(drawings);
    const pid_t child = ::fork();
    // The preload is set in the child alone and takes effect when the program is loaded anew, so
    // the parent is never slowed. execl returns only when it fails; its -1 then becomes a non-zero
    // exit status, which the parent notices.
    if (child == 0) {
        if (preload)
            ::setenv("LD_PRELOAD", preload, /*overwrite=*/1);
        ::_exit(::execl("/proc/self/exe", "vrel_bench", mode.data(), folder.c_str(), resultFile.c_str(),
                        drawingCount.c_str(), nullptr));
    }
    int status = 0;
    // A child that was ended by a signal fails here, and so does one whose main() caught an
    // exception.
    require(::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0,
            "the measuring process succeeds");
    std::ifstream result(resultFile);
    std::vector<double> figures;
    // Reads to the end, since the modes leave different numbers of figures: two for memory, three
    // for validation and publishing, five for referencing.
    for (double figure = 0; result >> figure;)
        figures.push_back(figure);
    require(!figures.empty(), "the figures are measured");
    return figures;
}

void useFolder(const fs::path& folder) {
    // create_directories answers false for a folder that is already there, so an existing one is
    // refused before anything is written into it.
    require(fs::create_directories(folder), "the folder does not exist yet");
    ::setenv("HOME", (folder / "home").c_str(), /*overwrite=*/1);
    // These would take precedence over HOME. Without them, the paths derived from HOME lie in the
    // benchmark folder, and child processes inherit the same setting.
    for (const char* const variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
        ::unsetenv(variable);
    fs::create_directory(folder / "work");
    manager().setWorkingFolder(VrelFilename(VrelOs::fromUtf8((folder / "work").native())), /*rescan=*/true);
    VrelProduct::registerOperations();
    commandLineSink().replace({});
}

/// A working-folder list of 20,000 entries, each marked current and with a known project, read in place of
/// the user's own.
void measureLongWorkingFolderList(const fs::path& folder) {
    constexpr int kEntries = 20'000;
    const std::string work = (folder / "work").native();
    const auto list = std::make_shared<VrelWorkingFolderConfig>();
    const fs::path file = VrelOs::toUtf8(list->getFilePath());
    // The file name and the path are captured by value, because this runs only after the function
    // has returned.
    const auto writeLongList = [file, work] {
        std::ofstream text(file);
        text << "<WorkingFolders>";
        for (int i = 0; i < kEntries; ++i)
            text << "<WorkingFolder path='" << work << "' current='true'><ShortcutFolder path='" << work
                 << "/P" << i << "' current='true' uuid='P" << i << "'/></WorkingFolder>";
        text << "</WorkingFolders>";
    };
    const auto read = [list] {
        std::vector<VrelFilename> projects;
        require(list->getAllShortcutFolders(projects) && projects.size() == kEntries, "the list is read");
    };
    // The original text is read now, at registration, and written back after each repetition. The
    // child processes, which share this HOME, thus find the list as it was.
    measure("read-long-list", writeLongList, read,
            [file, saved = readText(file)] { std::ofstream(file) << saved; });
}

void printFigure(const char* name, double figure, double target, const std::string& note = "") {
    // A figure equal to its target meets it. The comparison is written so that a figure that is
    // not a number counts as missed. The target is padded to four characters only when something
    // follows, which leaves no trailing blanks.
    const std::string after = (figure <= target ? "" : "   MISSED") + note;
    std::printf("%-26s %7.2f   at most %-*g%s\n", name, figure, after.empty() ? 0 : 4, target, after.c_str());
}

/// A figure that follows the machine, which no target can bound.
void printFigure(const char* name, double figure) { std::printf("%-26s %7.2f\n", name, figure); }

std::string underLatency(double milliseconds) {
    return "   (" + std::to_string(std::lround(milliseconds)) + " ms with the latency)";
}

// Goes through fixed phases: generate the projects and the drawings that refer to them, register
// the benchmarks, run them, measure in child processes, and print. The projects and drawings stay
// local variables up to the end because the registered benchmarks refer to them.
void run(const fs::path& folder, std::size_t drawings, bool withLargest) {
    useFolder(folder);
    // At least one, so that a standard project of fewer than ten drawings still has something to
    // reference.
    const std::size_t tenth = std::max<std::size_t>(drawings / 10, 1);
    const GeneratedProject small(L"Small", tenth, /*filed=*/false);
    const GeneratedProject standard(L"Standard", drawings, /*filed=*/false);
    const GeneratedProject filed(L"Filed", drawings, /*filed=*/true);
    const GeneratedProject large(L"Large", 10 * drawings, /*filed=*/true);
    // Constructing a project writes it to disk, so the largest is constructed only on request.
    const std::optional<GeneratedProject> largest =
        withLargest
            ? std::optional<GeneratedProject>(std::in_place, L"Largest", 30 * drawings, /*filed=*/true)
            : std::nullopt;
    // Saved in the project's folder but not published: with 500 drawings it holds 50 mixes, or
    // 1,000 objects. The publishing benchmark uses it from memory, the publishing child from its
    // file.
    const auto unpublished = generateDrawing(standard.folder() + L"new.drawing", /*mixes=*/tenth);
    const auto consumer = referenceDrawings(standard, tenth);
    const auto filedConsumer = referenceDrawings(filed, tenth);
    const auto largeConsumer = referenceDrawings(large, tenth);
    VrelProduct::switchToDrawing(nullptr);
    ::sync();

    const auto read = [&] { listAndReadFiles(standard); };
    measure("read", read, read);
    const auto readInParallel = [&] { listAndReadFilesInParallel(standard); };
    measure("read-parallel", readInParallel, readInParallel);
    measureOpening("open", standard);
    measurePublishing(standard, *unpublished);
    // The source drawings are not edited between the repetitions, unlike in the synchronize-edited
    // benchmarks.
    measure(
        "synchronize", [&] { standard.open(); },
        [&] { require(manager().synchronizeReferences(consumer.get()), "synchronising succeeds"); });
    measureValidation("validate-small", small);
    measureValidation("validate", standard);
    measureOpening("open-filed", filed);
    measureOpening("open-filed-large", large);
    if (largest)
        measureOpening("open-filed-largest", *largest);
    // The same number of drawings is referenced from two projects, one ten times the size of the
    // other, so the ratio shows how far the cost follows the size of the project and not the work
    // asked for.
    measureReferencing("reference", filed, tenth);
    measureReferencing("reference-large", large, tenth);
    measureEditedSynchronizing("synchronize-edited", filed, *filedConsumer, tenth);
    measureEditedSynchronizing("synchronize-edited-large", large, *largeConsumer, tenth);
    measureLongWorkingFolderList(folder);
    MedianReporter medians;
    // Everything registered above runs here.
    benchmark::RunSpecifiedBenchmarks(&medians);

    // The children come after the benchmarks and one at a time, since measureInChild waits for
    // each, so they do not disturb the timings or one another.
    const std::vector<double> memory = measureInChild(kMemoryMode, large, folder / "memory");
    const std::vector<double> latency =
        measureInChild(kLatencyMode, standard, folder / "latency", VREL_FILE_LATENCY_LIBRARY);
    const std::vector<double> referencing = measureInChild(
        kReferencingCallsMode, filed, folder / "referencing", VREL_FILE_LATENCY_LIBRARY, tenth);
    const std::vector<double> publishing =
        measureInChild(kPublishingCallsMode, standard, folder / "publishing", VREL_FILE_LATENCY_LIBRARY);
    std::printf("\nThe standard project has %zu shortcuts.\n", standard.shortcutCount());
    printFigure("open-vs-read", medians.ratio("open", "read"), 2.5);
    // The large project has ten times the drawings, so growth in step with the size would give 10,
    // and 20 allows twice that.
    printFigure("open-growth", medians.ratio("open-filed-large", "open-filed"), 20);
    printFigure("kb-per-shortcut", memory.at(0), 2.5);
    printFigure("kb-after-reopen", memory.at(1), 2.5);
    printFigure("publish-vs-open", medians.ratio("publish", "open"), 4);
    printFigure("sync-vs-open", medians.ratio("synchronize", "open"), 4);
    printFigure("validate-growth", medians.ratio("validate", "validate-small"), 15);
    printFigure("validate-latency", latency.at(0) / medians.median("validate"));
    printFigure("stats-per-shortcut", latency.at(1), 1);
    printFigure("validate-calls-per-drawing", latency.at(2), 1.1, underLatency(latency.at(0)));
    printFigure("create-calls-per-drawing", referencing.at(1), 3, underLatency(referencing.at(0)));
    printFigure("sync-calls-per-drawing", referencing.at(3), 3, underLatency(referencing.at(2)));
    printFigure("refresh-calls-per-shortcut", referencing.at(4), 1.1);
    printFigure("publish-calls-per-file", publishing.at(1), 6, underLatency(publishing.at(0)));
    printFigure("publish-refresh-calls", publishing.at(2));
    printFigure("references-growth", medians.ratio("reference-large", "reference"), 1.5);
    printFigure("sync-growth", medians.ratio("synchronize-edited-large", "synchronize-edited"), 2);
    // Thirty against ten times the standard size: growth in step with the size would give 3.
    if (largest)
        printFigure("open-filed-growth", medians.ratio("open-filed-largest", "open-filed-large"), 3.5);
    printFigure("open-vs-parallel-read", medians.ratio("open", "read-parallel"), 2);
    printFigure("long-list-ms", medians.median("read-long-list"), 500);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Comes first because it takes the --benchmark_ options out of the arguments, which are
        // counted and read by position below.
        benchmark::Initialize(&argc, argv);
        if (argc == 5 && argv[1] == kMemoryMode) {
            writeMemoryGrowth(argv[2], argv[3]);
        } else if (argc == 5 && argv[1] == kLatencyMode) {
            writeValidationUnderLatency(argv[2], argv[3]);
        } else if (argc == 5 && argv[1] == kReferencingCallsMode) {
            writeReferencingUnderLatency(argv[2], std::stoul(argv[4]), argv[3]);
        } else if (argc == 5 && argv[1] == kPublishingCallsMode) {
            writePublishingUnderLatency(argv[2], argv[3]);
        } else {
            std::vector<std::string> arguments(argv + 1, argv + argc);
            // Removed wherever it stands, so the rest can be read by position.
            const bool withLargest = std::erase(arguments, kLargeOption) > 0;
            require(arguments.size() == 1 || arguments.size() == 2,
                    "the arguments are FOLDER [DRAWINGS] [--large]");
            // Made absolute because the folder becomes part of HOME and of the paths handed to
            // child processes.
            run(fs::absolute(arguments[0]),
                arguments.size() == 2 ? std::stoul(arguments[1]) : kStandardDrawings, withLargest);
        }
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vrel_bench: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
