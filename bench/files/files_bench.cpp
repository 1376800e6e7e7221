// Uploads and downloads a 50 MB case file through the file store client against the reference
// server (a separate process, so only the client's memory is measured). Prints the growth of
// the resident set during each transfer and the longest pause of the event loop meanwhile (a
// 16 ms timer stands in for painting). Run with QT_QPA_PLATFORM=offscreen.
#include "common/figure_line.h"
#include "features/remote/remote_app_config.h"
#include "models/user/verify_otp_request.h"
#include "services/StorageServices/file_storage_service.h"
#include "services/api/auth_api.h"
#include "services/api/case_api_service.h"
#include "support/await_task.h"
#include "support/devserver_process.h"
#include "support/temp_stores.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace kelvora;

namespace {

// 50 MiB, 52428800 bytes: a whole number of the 1 MiB chunks writeSample writes, so the sample has
// exactly this size and the downloaded copy can be checked against it.
constexpr qint64 fileBytes = 50LL * 1024 * 1024;

// Reads the current resident set from the kernel's status text, which gives it in kB: a line
// "VmRSS:   51200 kB" becomes 50.0. Returns 0 when the file can't be opened or has no such line.
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Samples the resident set and the event loop's pauses while a transfer runs.
class Watch {
public:
    Watch() {
        _timer.setInterval(16);
        // Ticks arrive only while the event loop turns, so a blocked loop shows up as a late tick.
        // The lambda holds `this`; the timer is a member, so the connection ends with the object.
        QObject::connect(&_timer, &QTimer::timeout, [this] { _tick(); });
    }
    // Resets every figure, so one Watch serves several transfers; results of the previous one must
    // be read before this call. The peak starts at the base, which keeps growthMb() from going
    // below zero.
    void start() {
        _base = residentMb();
        _peak = _base;
        _maxGapMs = 0;
        _clock.start();
        _last = 0;
        _timer.start();
    }
    void stop() {
        // A last sample by hand: a pause that lasts until the transfer's end would otherwise go
        // uncounted, as the timer had no turn to report it.
        _tick();
        _timer.stop();
    }
    double growthMb() const { return _peak - _base; }
    double maxGapMs() const { return _maxGapMs; }
    // The clock keeps running after stop(), so this must be read straight away to give the
    // transfer's time.
    double seconds() const { return _clock.elapsed() / 1000.0; }

private:
    void _tick() {
        const qint64 now = _clock.elapsed();
        // The gap includes the timer's own interval: ticks at 16, 32 and 95 ms give 63, and an
        // idle loop still reports about 16.
        _maxGapMs = qMax(_maxGapMs, double(now - _last));
        _last = now;
        _peak = qMax(_peak, residentMb());
    }
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
    double _base = 0;
    double _peak = 0;
    double _maxGapMs = 0;
};

// Writes whole chunks until at least `bytes` are written, so a size that isn't a multiple of 1 MiB
// is rounded up.
bool writeSample(const QString &path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(1024 * 1024, '\0');
    // A pattern that repeats every 251 bytes, so the content is neither constant nor aligned to
    // powers of two.
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = char(i * 131 % 251);
    // Nine bytes replace nine, so the chunk keeps its size and the count in the loop below stays
    // right. Each chunk carries this header, the file's first one included.
    chunk.replace(0, 9, "%PDF-1.4\n");
    for (qint64 written = 0; written < bytes; written += chunk.size())
        file.write(chunk);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("KELVORA_FILE_QUOTA_MB", "200"); // room for the sample beside the seeded files
    QApplication app(argc, argv);
    qputenv("KELVORA_DEVSERVER", KELVORA_DEVSERVER_PATH);
    QTemporaryDir data;
    qputenv("KELVORA_DATA_DIR", data.path().toUtf8());
    TempStores stores;
    DevServerProcess server;
    if (!server.start()) {
        std::fprintf(stderr, "reference server: %s\n", qPrintable(server.error()));
        return 1;
    }
    // The origin is asked for once the server has started, and set before the first API call.
    RemoteAppConfig::instance().baseUrl = server.origin().toString() + "/api";

    const QString phone = QStringLiteral("09120005050");
    AuthApi auth;
    // The task is kept, not awaited yet: a QCoro task starts running at once, and the code has to
    // be fetched from the server meanwhile.
    QCoro::Task<ApiResult<SendOtpResponse>> sent = auth.sendOtp(phone, QStringLiteral("bench"));
    const QString code = server.waitForOtp(phone);
    VerifyOtpRequest request;
    request.phoneNumber = phone;
    request.otpCode = code;
    request.deviceId = QStringLiteral("bench");
    // Tasks can only be moved, hence std::move. The code is verified only if sending it succeeded.
    if (!awaitTask(std::move(sent)).isSuccess || !awaitTask(auth.verifyOtp(request)).isSuccess) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    const qint64 caseId =
        awaitTask(CaseApiService().createProjectV2(QStringLiteral("پرونده سنجش"), QString())).id;

    const QString sample = data.filePath(QStringLiteral("sample.pdf"));
    if (!writeSample(sample, fileBytes))
        return 1;
    FileStorageService service;
    // A small transfer first, so the network stack's one-time allocations are not counted.
    const QString small = data.filePath(QStringLiteral("small.pdf"));
    writeSample(small, 1024 * 1024);
    // The returned record is what the warming download needs, so both directions are exercised
    // before measuring.
    const FileRecordModel warm =
        awaitTask(service._uploadCloud(caseId, QStringLiteral("گرم"), PickedFile::fromPath(small)));
    awaitTask(service.downloadCloud(warm));

    Watch watch;
    watch.start();
    const FileRecordModel uploaded = awaitTask(
        service._uploadCloud(caseId, QStringLiteral("سند بزرگ"), PickedFile::fromPath(sample)));
    watch.stop();
    // Copied out now, because the next start() clears them.
    const double uploadGrowth = watch.growthMb();
    const double uploadGap = watch.maxGapMs();
    const double uploadSeconds = watch.seconds();

    watch.start();
    const QString local = awaitTask(service.downloadCloud(uploaded));
    watch.stop();
    const double downloadGrowth = watch.growthMb();
    const double downloadGap = watch.maxGapMs();
    const double downloadSeconds = watch.seconds();
    // Compares length only, not content. A short download ends the run before any figure is
    // printed.
    if (QFileInfo(local).size() != fileBytes) {
        std::fprintf(stderr, "downloaded %lld bytes, expected %lld\n",
                     qint64(QFileInfo(local).size()), fileBytes);
        return 1;
    }

    // Control: the same file read whole into memory, as downloadCloudBytes does, shows what the
    // measurement sees when the bytes are held.
    watch.start();
    const qsizetype held = awaitTask(service.downloadCloudBytes(uploaded)).size();
    watch.stop();
    const double heldGrowth = watch.growthMb();

    std::printf("50 MB upload:   %.1f s, memory +%.1f MB, longest event-loop pause %.0f ms\n",
                uploadSeconds, uploadGrowth, uploadGap);
    std::printf("50 MB download: %.1f s, memory +%.1f MB, longest event-loop pause %.0f ms\n",
                downloadSeconds, downloadGrowth, downloadGap);
    BenchFigure::print("files_upload_50mb_rss_growth", uploadGrowth, "MB", 5);
    BenchFigure::print("files_download_50mb_rss_growth", downloadGrowth, "MB", 5);
    std::printf("control, 50 MB held in memory (%lld bytes): memory +%.1f MB\n", qint64(held),
                heldGrowth);
    BenchFigure::print("files_upload_50mb_max_loop_pause", uploadGap, "ms");
    BenchFigure::print("files_download_50mb_max_loop_pause", downloadGap, "ms");
    BenchFigure::print("files_upload_50mb_time", uploadSeconds * 1000, "ms");
    BenchFigure::print("files_download_50mb_time", downloadSeconds * 1000, "ms");
    return 0;
}
