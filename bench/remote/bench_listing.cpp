// Listing time against folder size: the time per entry must stay flat as the
// folder grows (adding rows must not be quadratic). Exits non-zero when the
// largest folder costs more than three times as much per entry as the smallest.
// Then a folder of 100,000 files against the floor any client has: the raw
// MLSD listing of the same folder from the same server, from the EPSV that
// asks for its data connection to the confirmation, read and dropped by the
// least possible client (target: the window within 1.2 times that). A raw
// round follows each window round, so both meet the same load on a shared
// machine. curl's transfer-only time (from the server's "150" on, which leaves
// out the server reading the folder) is printed beside it.

#include "main_window/form1.h"
#include "raw_mlsd_client.h"
#include "support/recording_dialogs.h"
#include "support/test_ftp_server.h"
#include "support/window_helpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>

namespace {

// Milliseconds for curl to fetch the raw MLSD answer for "/": transfer only,
// connection and logon left out. The best of `rounds`.
double rawMlsdMilliseconds(const TestFtpServer& server, int rounds)
{
    const std::string command = "curl -s -o /dev/null -X MLSD -w '%{time_total} %{time_pretransfer}\\n' "
                                "'ftp://test:secret@127.0.0.1:" + std::to_string(server.port()) + "/'";
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        FILE* pipe = ::popen(command.c_str(), "r");
        double total = 0, pretransfer = 0;
        if (!pipe || std::fscanf(pipe, "%lf %lf", &total, &pretransfer) != 2) {
            std::fprintf(stderr, "curl failed\n");
            std::exit(2);
        }
        ::pclose(pipe);
        best = std::min(best, (total - pretransfer) * 1000.0);
    }
    return best;
}

struct Floors {
    double rawMs = 0;   // the least possible client, EPSV to confirmation
    double curlMs = 0;  // curl, transfer only
};

// Milliseconds for one listing of a folder with `files` files and `folders`
// sub-folders; with `floors` also the floors of the same folder.
double listingMilliseconds(int files, int folders, Floors* floors = nullptr, int rounds = 3)
{
    TestFtpServer server;
    for (int index = 0; index < files; ++index)
        std::ofstream(server.root() + "/file" + std::to_string(index) + ".txt") << index;
    for (int index = 0; index < folders; ++index)
        server.makeFolder("folder" + std::to_string(index));
    RecordingDialogs dialogs;
    Form1 window;
    logOn(window, server);

    // The best of several refreshes, so server start-up noise does not count.
    std::optional<RawMlsdClient> raw;
    if (floors) {
        raw.emplace(std::uint16_t(server.port()));
        floors->rawMs = 1e300;
    }
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        openFolder(window, QStringLiteral("/"));
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
        if (raw)
            floors->rawMs = std::min(floors->rawMs, raw->listMilliseconds("/"));
    }
    if (window.ListView1->topLevelItemCount() != files || !dialogs.boxes.isEmpty()) {
        std::fprintf(stderr, "listing incomplete: %d rows, %d boxes\n",
                     window.ListView1->topLevelItemCount(), int(dialogs.boxes.size()));
        std::exit(2);
    }
    if (floors)
        floors->curlMs = rawMlsdMilliseconds(server, rounds);
    return best;
}

void printBig()
{
    Floors floors;
    const double bigMs = listingMilliseconds(100000, 0, &floors, 5);
    std::printf("100000 files: window %8.1f ms, raw MLSD listing %8.1f ms, curl transfer only %8.1f ms\n", bigMs,
                floors.rawMs, floors.curlMs);
    std::printf("ratio listing/curl transfer only (100000 files): %.2f\n", bigMs / floors.curlMs);
    std::printf("ratio listing/raw (100000 files): %.2f\n", bigMs / floors.rawMs);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // "big": only the 100,000-file folder, e.g. under a profiler.
    if (application.arguments().contains(QStringLiteral("big"))) {
        printBig();
        return 0;
    }
    const int sizes[] = {1000, 4000, 16000};
    double perEntry[3] = {};
    for (int index = 0; index < 3; ++index) {
        const int files = sizes[index];
        const int folders = files / 50;
        const double ms = listingMilliseconds(files, folders);
        perEntry[index] = ms * 1000.0 / (files + folders);
        std::printf("%6d files + %4d folders: %8.1f ms, %6.1f us per entry\n", files, folders, ms,
                    perEntry[index]);
    }
    // Sub-folders become tree nodes, each looked up by key: a folder of
    // folders must cost no more per entry than a folder of files.
    const double folderMs = listingMilliseconds(0, 8000);
    std::printf("     0 files + 8000 folders: %8.1f ms, %6.1f us per entry\n", folderMs,
                folderMs * 1000.0 / 8000);
    const double growth = perEntry[2] / perEntry[0];
    std::printf("per-entry cost growth from smallest to largest: %.2fx\n", growth);

    printBig();
    return growth > 3.0 ? 1 : 0;
}
