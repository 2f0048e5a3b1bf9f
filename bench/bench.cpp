// Measures the module on generated projects, and ends with each figure beside its target.
//
// usage: vrel_bench [--benchmark_...] FOLDER [DRAWINGS]
// FOLDER must not exist yet. DRAWINGS is the size of the standard project; the others scale with it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "bench/generated_project.h"
#include "platform/base/entity_base.h"
#include "platform/host/application.h"
#include "platform/objects/drawings.h"
#include "product/product.h"

using namespace VrelDataSharing;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kStandardDrawings = 500;
constexpr int kRepetitions = 9;
constexpr std::string_view kMemoryMode = "--peak-memory";

VrelDataSharingManager& manager() { return *VrelDataSharingManager::getInstance(); }

fs::path native(const VrelFilename& path) { return VrelOs::toUtf8(path.text()); }

/// Each repetition is one timed call, between an untimed preparation and an untimed clean-up.
void measure(
    const char* name, const std::function<void()>& prepare, const std::function<void()>& timed,
    const std::function<void()>& cleanUp = [] {}) {
    const auto repetition = [=](benchmark::State& state) {
        prepare();
        for ([[maybe_unused]] const auto iteration : state)
            timed();
        cleanUp();
    };
    benchmark::RegisterBenchmark(name, repetition)
        ->Iterations(1)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly()
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name != "median")
                continue;
            m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            ConsoleReporter::ReportRuns({run});
        }
    }

    double ratio(const std::string& a, const std::string& b) { return m_medians[a] / m_medians[b]; }

private:
    std::map<std::string, double> m_medians;
};

void listAndReadFiles(const GeneratedProject& project) {
    std::array<char, 1 << 16> buffer;
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(native(project.folder()) / "_Shortcuts")) {
        if (!entry.is_regular_file())
            continue;
        const int file = ::open(entry.path().c_str(), O_RDONLY);
        require(::read(file, buffer.data(), buffer.size()) > 0, "a file is read");
        ::close(file);
    }
}

void measureOpening(const char* name, const GeneratedProject& project) {
    const auto open = [&project] { project.open(); };
    measure(name, open, open);
}

void measureValidation(const char* name, const GeneratedProject& project) {
    measure(
        name, [&project] { project.open(); },
        [] { require(manager().validateDataShortcuts(), "the validation runs"); });
}

void measurePublishing(const GeneratedProject& project, ZkDbDatabase& drawing) {
    const ZkDbObjectIdArray objects = drawing.objectIds(VrelDbEntityBase::desc());
    const auto publish = [&drawing, objects] {
        require(manager().publishDataShortcuts(&drawing, objects), "publishing succeeds");
    };
    const auto unpublish = [&drawing] {
        VrelShortcutList published;
        manager().getDataShortcuts(published, drawing.originalFileName(), kTypeNone);
        for (const VrelShortcutPair& shortcut : published)
            fs::remove(VrelOs::toUtf8(shortcut.getValue()->getShortcutFilePath()));
    };
    measure(
        "publish", [&project] { project.open(); }, publish, unpublish);
}

std::unique_ptr<ZkDbDatabase> referenceDrawings(const GeneratedProject& project, std::size_t drawings) {
    project.open();
    auto consumer = VrelDrawings::create();
    consumer->saveAs(project.folder() + L"consumer.drawing");
    VrelProduct::switchToDrawing(consumer.get());
    for (std::size_t number = 0; number < drawings; ++number) {
        VrelShortcutList shortcuts;
        manager().getDataShortcuts(shortcuts, project.drawingFile(number).text(), kTypeNone);
        require(manager().createReferences(shortcuts), "references are created");
    }
    return consumer;
}

double peakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word && word != "VmHWM:") {
    }
    double kilobytes = 0;
    status >> kilobytes;
    return kilobytes;
}

/// Runs in a process of its own, where nothing else has raised the peak, and leaves its figure in a file.
void writeMemoryGrowth(const char* project, const char* resultFile) {
    manager().getWorkingFolder();
    const double before = peakResidentKilobytes();
    require(manager().setActiveProject(VrelFilename(VrelOs::fromUtf8(project)), L"", L""),
            "the project opens");
    std::ofstream(resultFile) << (peakResidentKilobytes() - before) /
                                     static_cast<double>(manager().getNumberOfDataShortcuts());
}

double measureMemoryGrowth(const GeneratedProject& project, const fs::path& resultFile) {
    const fs::path folder = native(project.folder());
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::execl("/proc/self/exe", "vrel_bench", kMemoryMode.data(), folder.c_str(),
                        resultFile.c_str(), nullptr));
    double kilobytes = 0;
    require(::waitpid(child, nullptr, 0) == child && std::ifstream(resultFile) >> kilobytes,
            "the memory is measured");
    return kilobytes;
}

void useFolder(const fs::path& folder) {
    require(fs::create_directories(folder), "the folder does not exist yet");
    ::setenv("HOME", (folder / "home").c_str(), /*overwrite=*/1);
    for (const char* const variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
        ::unsetenv(variable);
    fs::create_directory(folder / "work");
    manager().setWorkingFolder(VrelFilename(VrelOs::fromUtf8((folder / "work").native())), /*rescan=*/true);
    VrelProduct::registerOperations();
    commandLineSink().replace({});
}

void printFigure(const char* name, double figure, double target) {
    std::printf("%-16s %7.2f   at most %g%s\n", name, figure, target, figure <= target ? "" : "   MISSED");
}

void run(const fs::path& folder, std::size_t drawings) {
    useFolder(folder);
    const std::size_t tenth = std::max<std::size_t>(drawings / 10, 1);
    const GeneratedProject small(L"Small", tenth, /*filed=*/false);
    const GeneratedProject standard(L"Standard", drawings, /*filed=*/false);
    const GeneratedProject filed(L"Filed", drawings, /*filed=*/true);
    const GeneratedProject large(L"Large", 10 * drawings, /*filed=*/true);
    const auto unpublished = generateDrawing(standard.folder() + L"new.drawing", /*mixes=*/tenth);
    const auto consumer = referenceDrawings(standard, tenth);
    ::sync();

    const auto read = [&] { listAndReadFiles(standard); };
    measure("read", read, read);
    measureOpening("open", standard);
    measurePublishing(standard, *unpublished);
    measure(
        "synchronize", [&] { standard.open(); },
        [&] { require(manager().synchronizeReferences(consumer.get()), "synchronising succeeds"); });
    measureValidation("validate-small", small);
    measureValidation("validate", standard);
    measureOpening("open-filed", filed);
    measureOpening("open-filed-large", large);
    MedianReporter medians;
    benchmark::RunSpecifiedBenchmarks(&medians);

    std::printf("\nThe standard project has %zu shortcuts.\n", standard.shortcutCount());
    printFigure("open-vs-read", medians.ratio("open", "read"), 2.5);
    printFigure("open-growth", medians.ratio("open-filed-large", "open-filed"), 20);
    printFigure("kb-per-shortcut", measureMemoryGrowth(large, folder / "memory"), 6);
    printFigure("publish-vs-open", medians.ratio("publish", "open"), 4);
    printFigure("sync-vs-open", medians.ratio("synchronize", "open"), 4);
    printFigure("validate-growth", medians.ratio("validate", "validate-small"), 15);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        benchmark::Initialize(&argc, argv);
        if (argc == 4 && argv[1] == kMemoryMode) {
            writeMemoryGrowth(argv[2], argv[3]);
        } else {
            require(argc == 2 || argc == 3, "the arguments are FOLDER [DRAWINGS]");
            run(fs::absolute(argv[1]), argc == 3 ? std::stoul(argv[2]) : kStandardDrawings);
        }
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vrel_bench: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
