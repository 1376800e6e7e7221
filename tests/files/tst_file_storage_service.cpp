/*
 * Tests the file service against a local scripted HTTP server and a fake picker, so that both the
 * requests sent and the reactions to each answer can be checked. Every test gets a new server, new
 * stores and a new data folder, plus a signed-in user whose token the requests must carry. A test
 * usually queues answers first, then awaits the service call, then looks at the last recorded
 * request and at the result, the error text or the files on disk. Queued answers are used up in
 * order, whereas a default answer serves repeated requests.
 */
#include "features/remote/remote_app_config.h"
#include "platform/file_picker.h"
#include "services/StorageServices/file_storage_service.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/fake_file_picker.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>
#include <memory>

using namespace kelvora;

namespace {

// Wraps a payload in the server's success form. The argument must already be JSON text, because it
// is inserted as it stands: envelope("true") gives {"isSuccess":true,"data":true}, while a bare
// word would make the body invalid.
QByteArray envelope(const QByteArray &data) {
    return R"({"isSuccess":true,"data":)" + data + "}";
}

// Builds a record with just the fields a download needs. The default case 9 is the one whose
// folder the download tests look up with downloadFolder(9), so the two numbers must change
// together.
FileRecordModel record(const QString &id, const QString &originalName, qint64 caseId = 9) {
    FileRecordModel file;
    file.id = id;
    file.originalName = originalName;
    file.caseId = caseId;
    return file;
}

// Returns a marker for a file that cannot be opened, so that a comparison tells a missing file
// from an empty one.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestFileStorageService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void allowedExtensions_data();
    void allowedExtensions();
    void recordDefaults_data();
    void recordDefaults();
    void recordSizeRange();
    void listKeepsOrderAndFailsOnAWrongKind();
    void permissionRefusalCarriesTheServerText();
    void cancellationYieldsNothing_data();
    void cancellationYieldsNothing();
    void otherPickerErrorsPassOn();
    void withoutAPickerEveryPickFails();
    void uploadSendsTheMultipartForm();
    void uploadRefusedWith401KeepsTheSession();
    void downloadErrorTexts_data();
    void downloadErrorTexts();
    void downloadWritesInsideTheCaseFolder();
    void failedDownloadKeepsTheEarlierCopy();
    void webPageInPlaceOfTheFileIsNotSaved();
    void documentsKeepTheirExtension();
    void deleteUsesTheFilePath();

private:
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<QTemporaryDir> _data;
    std::shared_ptr<FakeFilePicker> _picker;
    // This object lives through the whole run, unlike the other members, which init replaces
    // before each test and each table row.
    FileStorageService _service;
};

// Runs before every test and every table row. The server has to be started before its address is
// put into the configuration, and the stores have to exist before the user is saved. Session,
// configuration and picker are shared by the process, so whatever an earlier test left in them is
// overwritten here.
void TestFileStorageService::init() {
    _stores = std::make_unique<TempStores>();
    _data = std::make_unique<QTemporaryDir>();
    // Moves the download folder below the temporary directory; downloadWritesInsideTheCaseFolder
    // checks that it really lies there.
    qputenv("KELVORA_DATA_DIR", _data->path().toUtf8());
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    AuthSessionService::instance().reset();
    // The cached extension list belongs to the class, not to an object. Left in place, it would
    // answer the next row's pick and the server would see no request.
    FileStorageService::clearExtensionCacheForTesting();
    _picker = FakeFilePicker::install();
    UserInfoModel user;
    // This token is what the later checks expect to find as "Bearer tok-files".
    user.token = QStringLiteral("tok-files");
    awaitTask(UserStorageService().saveUser(user));
}

// Undoes init so that nothing points at objects about to go: the picker is unregistered and the
// variable naming the data folder is removed before the folder itself is deleted.
void TestFileStorageService::cleanup() {
    FilePicker::setInstance(nullptr);
    _server.reset();
    _stores.reset();
    qunsetenv("KELVORA_DATA_DIR");
    _data.reset();
}

// Each row gives a server answer, the extensions the picker must then be offered, and whether that
// list is remembered. Only a usable list from the server is remembered; the built-in one used as a
// fallback is not.
void TestFileStorageService::allowedExtensions_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("cached");
    const QStringList builtIn = FileStorageService::builtInExtensions();
    // ".PDF" loses its dot and capitals, " jpg " its blanks, doc and docx are removed, the empty
    // entry is dropped, and the second pdf is a duplicate. Two of the six entries remain.
    QTest::newRow("cleaned list") << 200 << envelope(R"({"allowedExtensions":
                                        [".PDF"," jpg ","doc","docx","","pdf"]})")
                                  << QStringList{"pdf", "jpg"} << true;
    // Dots are removed wherever they stand, so "we.bp" becomes webp, and a number is taken as its
    // text.
    QTest::newRow("dot anywhere, numbers")
        << 200 << envelope(R"({"allowedExtensions":["we.bp",7]})") << QStringList{"webp", "7"}
        << true;
    QTest::newRow("missing list") << 200 << envelope(R"({"maxFileSizeBytes":5})") << builtIn
                                  << false;
    // The entry doc is filtered out and " . " shrinks to nothing, so an answer that was well
    // formed still leads to the built-in list.
    QTest::newRow("empty after filtering")
        << 200 << envelope(R"({"allowedExtensions":["doc"," . "]})") << builtIn << false;
    QTest::newRow("data not an object") << 200 << envelope(R"(["pdf"])") << builtIn << false;
    QTest::newRow("refused") << 200 << QByteArray(R"({"isSuccess":false,"message":"x"})") << builtIn
                             << false;
    QTest::newRow("server error") << 500 << QByteArray("<html>oops</html>") << builtIn << false;
}

void TestFileStorageService::allowedExtensions() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    QFETCH(bool, cached);
    // The handler refers to this row's local variables, so every request must be over before the
    // function returns. Both picks are awaited here for that reason.
    _server->on(QStringLiteral("/appconfig/file"), [&](const RecordedRequest &) {
        return ScriptedResponse{status, body};
    });

    // No answer is scripted for the picker, so both picks yield nothing. They matter for the
    // extension list that the fake records, and the second one shows whether the cache was used.
    QVERIFY(!awaitTask(_service.pickFile(FileSource::deviceFiles)));
    QVERIFY(!awaitTask(_service.pickFile(FileSource::deviceFiles)));

    QCOMPARE(_picker->extensionRequests.size(), 2);
    QCOMPARE(_picker->extensionRequests.at(0), expected);
    QCOMPARE(_picker->extensionRequests.at(1), expected);
    QCOMPARE(FileStorageService::cachedExtensions(), cached ? expected : QStringList());
    // A cached list is not asked for again; a fallback is asked for on every pick.
    QCOMPARE(_server->requestCount(), cached ? 1 : 2);
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/appconfig/file"));
    // The configuration is asked for without the token, even though a user is signed in.
    QVERIFY(!_server->lastRequest().hasHeader("Authorization"));
}

void TestFileStorageService::recordDefaults_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<qint64>("size"); // -1: absent
    QTest::addColumn<QString>("provider");
    QTest::addColumn<qint64>("caseId");
    // A missing id reads as the text "null", not as an empty string, while a missing title stays
    // empty when there is no original name to take its place.
    QTest::newRow("empty") << QByteArray("{}") << "null"
                           << ""
                           << "application/octet-stream" << qint64(-1) << "ArvanStorage"
                           << qint64(0);
    // The numeric id 12 becomes the text "12", the title is taken from the original name, and the
    // fraction of 2048.9 is cut off, not rounded.
    QTest::newRow("title from name, size from bytes")
        << QByteArray(R"({"id":12,"originalName":"a.pdf","size":2048.9,"caseId":4})") << "12"
        << "a.pdf"
        << "application/octet-stream" << qint64(2048) << "ArvanStorage" << qint64(4);
    // With both sizes present sizeInKb wins: 12.7 is cut to 12 and the 99 is ignored.
    QTest::newRow("all present") << QByteArray(
                                        R"({"id":"f-1","title":"قرارداد","originalName":"a.pdf",
             "mimeType":"application/pdf","sizeInKb":12.7,"size":99,
             "storageProvider":"Local","caseId":3})")
                                 << "f-1"
                                 << "قرارداد"
                                 << "application/pdf" << qint64(12) << "Local" << qint64(3);
    QTest::newRow("nulls take defaults")
        << QByteArray(R"({"id":null,"title":null,"originalName":"n.png","mimeType":null})")
        << "null"
        << "n.png"
        << "application/octet-stream" << qint64(-1) << "ArvanStorage" << qint64(0);
}

void TestFileStorageService::recordDefaults() {
    QFETCH(QByteArray, json);
    const FileRecordModel file = FileRecordModel::fromJson(JsonRead::parse(json));
    QTEST(file.id, "id");
    QTEST(file.title, "title");
    QTEST(file.mimeType, "mimeType");
    QFETCH(qint64, size);
    // The table writes -1 for an absent size, which is turned into an empty optional here, so that
    // absent and zero stay different.
    QCOMPARE(file.sizeInKb, size < 0 ? std::nullopt : std::optional<qint64>(size));
    QTEST(file.storageProvider, "provider");
    QTEST(file.caseId, "caseId");
}

// Sizes at the edge of the signed range read exactly; past it the record is refused rather
// than read with a wrapped, negative size.
void TestFileStorageService::recordSizeRange() {
    // This is 2^63 - 1, which a double cannot hold exactly. The comparison succeeds only if the
    // number is read as an integer all the way.
    const FileRecordModel largest =
        FileRecordModel::fromJson(JsonRead::parse(R"({"sizeInKb":9223372036854775807})"));
    QCOMPARE(largest.sizeInKb, std::optional<qint64>(std::numeric_limits<qint64>::max()));
    // The three values are 2^63, one above the largest signed number; 2^64 - 1, which would wrap
    // to -1; and a floating-point number far beyond both. They cover the size field as well as
    // sizeInKb.
    for (const QByteArray &json :
         {QByteArray(R"({"sizeInKb":9223372036854775808})"),
          QByteArray(R"({"size":18446744073709551615})"), QByteArray(R"({"size":1e300})")})
        QVERIFY_THROWS_EXCEPTION(FormatError, FileRecordModel::fromJson(JsonRead::parse(json)));
}

void TestFileStorageService::listKeepsOrderAndFailsOnAWrongKind() {
    // The ids arrive as 3, then 1, so sorting them anywhere on the way would make the checks below
    // fail.
    _server->enqueue(200, envelope(R"([{"id":3,"title":"سوم"},{"id":1,"title":"اول"}])"));
    const QList<FileRecordModel> files = awaitTask(_service.getCaseFiles(42));
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/file/case/42"));
    QCOMPARE(_server->lastRequest().header("Authorization"), QByteArray("Bearer tok-files"));
    QCOMPARE(files.size(), 2);
    QCOMPARE(files[0].title, QStringLiteral("سوم"));
    QCOMPARE(files[1].id, QStringLiteral("1"));

    // One bad record fails the whole list: the first entry is fine, but the second has a number as
    // its title. The next answer does the same with a text where caseId must be a number.
    _server->enqueue(200, envelope(R"([{"id":3,"title":"x"},{"id":1,"title":5}])"));
    QVERIFY_THROWS_EXCEPTION(FormatError, awaitTask(_service.getCaseFiles(42)));
    _server->enqueue(200, envelope(R"([{"id":3,"caseId":"4"}])"));
    QVERIFY_THROWS_EXCEPTION(FormatError, awaitTask(_service.getCaseFiles(42)));

    // The refusal carries no message, so the error must hold the service's own text for a failed
    // listing.
    _server->enqueue(200, R"({"isSuccess":false})");
    try {
        awaitTask(_service.getCaseFiles(42));
        QFAIL("a refusal did not raise");
    } catch (const StateError &error) {
        QCOMPARE(error.message(), QStringLiteral("خطا در دریافت فایل‌ها"));
    }
}

void TestFileStorageService::permissionRefusalCarriesTheServerText() {
    // Permission is granted by the success flag alone; null data is no error here.
    _server->enqueue(200, envelope("null"));
    awaitTask(_service.ensureCanUpload(8));
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/file/case/8/upload-permission"));

    // The two refusals are used up in this order by the loop below. The first has a message, which
    // is expected without its outer blanks; the second has an empty body, so the built-in text
    // takes its place.
    _server->enqueue(403,
                     R"({"isSuccess":false,"message":" فضای اختصاصی این حساب تکمیل شده است "})");
    _server->enqueue(403, "");
    for (const QString &expected : {QStringLiteral("فضای اختصاصی این حساب تکمیل شده است"),
                                    QStringLiteral("امکان آپلود فایل وجود ندارد")}) {
        try {
            awaitTask(_service.ensureCanUpload(8));
            QFAIL("a refusal did not raise");
        } catch (const StateError &error) {
            QCOMPARE(error.message(), expected);
        }
    }
}

// Crosses the three sources with five ways of cancelling, which makes fifteen rows. A new source
// added to the list gets all five.
void TestFileStorageService::cancellationYieldsNothing_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("code"); // empty: the dialog closed without a choice
    QTest::addColumn<QString>("message");
    const QList<std::pair<const char *, FileSource>> sources = {{"camera", FileSource::camera},
                                                                {"gallery", FileSource::gallery},
                                                                {"files", FileSource::deviceFiles}};
    for (const auto &[name, source] : sources) {
        QTest::addRow("%s closed", name) << int(source) << QString() << QString();
        QTest::addRow("%s user_canceled", name) << int(source) << "user_canceled"
                                                << "x";
        QTest::addRow("%s user_cancelled", name) << int(source) << "user_cancelled"
                                                 << "";
        QTest::addRow("%s picker_cancelled", name) << int(source) << "picker_cancelled"
                                                   << "";
        // Here the code says nothing about a cancel, so the message has to be recognised, and
        // regardless of its capitals.
        QTest::addRow("%s message", name) << int(source) << "E42"
                                          << "Operation CANCELLED by user";
    }
}

void TestFileStorageService::cancellationYieldsNothing() {
    QFETCH(int, source);
    QFETCH(QString, code);
    QFETCH(QString, message);
    // An empty code means that the picker returned normally without a file; otherwise it raises an
    // error with the row's code and message. Both paths must end in the same empty result.
    if (code.isEmpty())
        _picker->answer(std::nullopt);
    else
        _picker->fail(code, message);
    QVERIFY(!awaitTask(_service.pickFile(FileSource(source))));
    // The picker was asked exactly once, so a cancel does not bring the dialog up again.
    QCOMPARE(_picker->calls(), 1);
}

void TestFileStorageService::otherPickerErrorsPassOn() {
    // Neither the code nor the message speaks of a cancel, so the error has to reach the caller
    // instead of being turned into an empty result.
    _picker->fail(QStringLiteral("read_error"), QStringLiteral("disk unreadable"));
    QVERIFY_THROWS_EXCEPTION(FilePickerError, awaitTask(_service.pickFile(FileSource::gallery)));

    _picker->answer(PickedFile{QStringLiteral("/tmp/a.png"), QStringLiteral("a.png")});
    const std::optional<PickedFile> picked = awaitTask(_service.pickFile(FileSource::camera));
    QVERIFY(picked);
    QCOMPARE(picked->name, QStringLiteral("a.png"));
    // Camera and gallery both go through the picker's image call. The failed gallery pick is
    // recorded too, hence two entries in the order of the calls.
    QCOMPARE(_picker->imageSources, (QList<FileSource>{FileSource::gallery, FileSource::camera}));
}

void TestFileStorageService::withoutAPickerEveryPickFails() {
    // The program installs its pickers at the start; a pick with none is a fault, never taken
    // for a choice the user cancelled.
    FilePicker::setInstance(nullptr);
    // All three sources are tried because device files take another path than images, with the
    // extension list looked up on the way.
    for (const FileSource source :
         {FileSource::camera, FileSource::gallery, FileSource::deviceFiles}) {
        try {
            awaitTask(_service.pickFile(source));
            QFAIL("a pick without a picker returned");
        } catch (const FilePickerError &error) {
            QCOMPARE(error.code(), QStringLiteral("no_picker"));
        }
    }
}

void TestFileStorageService::uploadSendsTheMultipartForm() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.pdf"));
    // At 300 KiB the body is too large to pass as one small write. The bytes follow i * 31 % 251,
    // so they run 0, 31, 62 up to 248, then 28, and repeat only after 251 bytes. A lost, doubled
    // or swapped block therefore shows up in the comparison.
    QByteArray content(300 * 1024, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 31 % 251);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    _server->enqueue(200, envelope(R"({"id":77,"title":"قرارداد","originalName":"scan.pdf"})"));

    // The title has blanks around it, which must be gone in the form, and the file name has quotes
    // and letters outside ASCII, which test the escaping in the part's header.
    const FileRecordModel created = awaitTask(_service._uploadCloud(
        15, QStringLiteral("  قرارداد  "), PickedFile{path, QStringLiteral("اسکن \"نهایی\".pdf")}));
    QCOMPARE(created.id, QStringLiteral("77"));

    const RecordedRequest request = _server->lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/file/upload-with-text"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-files"));
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
    // The announced length must match the whole body, including the boundaries and part headers,
    // not just the file.
    QCOMPARE(request.header("Content-Length").toLongLong(), request.body.size());
    const QList<MultipartPart> parts = request.multipartParts();
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts[0].name(), QStringLiteral("caseId"));
    QCOMPARE(parts[0].body, QByteArray("15"));
    QCOMPARE(parts[1].name(), QStringLiteral("title"));
    QCOMPARE(QString::fromUtf8(parts[1].body), QStringLiteral("قرارداد"));
    QCOMPARE(parts[2].name(), QStringLiteral("file"));
    // The file part is sent with the generic type although the name ends in .pdf.
    QCOMPARE(parts[2].header("Content-Type"), QByteArray("application/octet-stream"));
    // Quotes inside the name are escaped with a backslash, since a bare one would end the quoted
    // value early. The other letters are sent as plain UTF-8.
    QVERIFY2(parts[2].header("Content-Disposition").contains("filename=\"اسکن \\\"نهایی\\\".pdf\""),
             parts[2].header("Content-Disposition").constData());
    QCOMPARE(parts[2].body, content);
}

void TestFileStorageService::uploadRefusedWith401KeepsTheSession() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.png"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    // The spy has to exist before the refusals, because it counts only the signals sent after its
    // creation.
    QSignalSpy expired(&AuthSessionService::instance(), &AuthSessionService::sessionExpiredChanged);
    // The first 401 brings its own message, the second has no body and leads to the built-in
    // upload text. Neither may sign the user out, which the signal count and the stored user prove
    // after the loop.
    _server->enqueue(401, R"({"isSuccess":false,"message":"اجازه ندارید"})");
    _server->enqueue(401, "");
    for (const QString &expected :
         {QStringLiteral("اجازه ندارید"), QStringLiteral("آپلود ابری ناموفق بود")}) {
        try {
            awaitTask(_service._uploadCloud(1, QStringLiteral("t"), PickedFile::fromPath(path)));
            QFAIL("a refusal did not raise");
        } catch (const StateError &error) {
            QCOMPARE(error.message(), expected);
        }
    }
    QCOMPARE(expired.count(), 0);
    QVERIFY(awaitTask(UserStorageService().getUser()));

    // A file that went away before the upload fails before anything is sent.
    const int before = _server->requestCount();
    // The added "x" names a file that does not exist. An unchanged request count shows that the
    // failure came before any contact with the server.
    QVERIFY_THROWS_EXCEPTION(
        StateError,
        awaitTask(_service._uploadCloud(1, QStringLiteral("t"), PickedFile::fromPath(path + "x"))));
    QCOMPARE(_server->requestCount(), before);
}

void TestFileStorageService::downloadErrorTexts_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("server message") << 404 << QByteArray(R"({"message":"  فایل پیدا نشد "})")
                                    << QStringLiteral("فایل پیدا نشد");
    QTest::newRow("empty body") << 404 << QByteArray() << QStringLiteral("دانلود فایل ناموفق بود");
    QTest::newRow("blank message")
        << 410 << QByteArray(R"({"message":"  "})") << QStringLiteral("دانلود فایل ناموفق بود");
    QTest::newRow("not JSON") << 502 << QByteArray("<html>bad gateway</html>")
                              << QStringLiteral("دانلود فایل ناموفق بود");
}

void TestFileStorageService::downloadErrorTexts() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    // Set as the default answer because each row makes two requests, one for each way of
    // downloading.
    _server->setDefaultResponse(ScriptedResponse{status, body});
    // Both the byte download and the download to a file report the same text.
    for (int streamed = 0; streamed < 2; ++streamed) {
        try {
            if (streamed)
                awaitTask(_service.downloadCloud(record(QStringLiteral("5"), "a.pdf")));
            else
                awaitTask(_service.downloadCloudBytes(record(QStringLiteral("5"), "a.pdf")));
            QFAIL("a refusal did not raise");
        } catch (const StateError &error) {
            QCOMPARE(error.message(), expected);
        }
        QCOMPARE(_server->lastRequest().path, QStringLiteral("/file/5/download"));
    }
    // The error body must not end up on disk under the name of the file. The 9 is the case that
    // record() fills in by default.
    QVERIFY(!QFile::exists(FileStorageService::downloadFolder(9) + "/a.pdf"));
}

void TestFileStorageService::downloadWritesInsideTheCaseFolder() {
    // About 200 KiB, so that the answer is unlikely to arrive in a single piece and the written
    // file shows whether the pieces were joined properly.
    const QByteArray content = QByteArray("%PDF-1.4 ") + QByteArray(200 * 1024, 'x');
    _server->setDefaultResponse(
        ScriptedResponse{200, content, {{"Content-Type", "application/pdf"}}});
    const QString folder = FileStorageService::downloadFolder(9);
    QVERIFY(folder.startsWith(_data->path()));

    const QString plain = awaitTask(_service.downloadCloud(record("5", "قرارداد.pdf")));
    QCOMPARE(plain, folder + QStringLiteral("/قرارداد.pdf"));
    QCOMPARE(readAll(plain), content);
    QCOMPARE(_server->lastRequest().header("Authorization"), QByteArray("Bearer tok-files"));

    // A hostile name stays in the folder; an empty one gets the fallback name.
    const QString hostile = awaitTask(_service.downloadCloud(record("6", "../../../.bashrc")));
    // The folders are dropped and so is the leading dot, which would have made the file hidden.
    QCOMPARE(hostile, folder + QStringLiteral("/bashrc"));
    const QString unnamed = awaitTask(_service.downloadCloud(record("7", "")));
    QCOMPARE(unnamed, folder + QStringLiteral("/file"));
    QCOMPARE(readAll(unnamed), content);

    // An id is one path segment, whatever it holds.
    awaitTask(_service.downloadCloud(record("../case/1", "b.pdf")));
    // The raw target is compared because it keeps the escapes: each slash in "../case/1" is sent
    // as %2F, so the id cannot add path segments and reach another address.
    QCOMPARE(_server->lastRequest().target, QByteArray("/file/..%2Fcase%2F1/download"));

    // Nothing but the downloads themselves is left in the folder (no temporary names).
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"b.pdf", "bashrc", "file", "قرارداد.pdf"}));
}

void TestFileStorageService::failedDownloadKeepsTheEarlierCopy() {
    _server->enqueue(ScriptedResponse{200, "first copy"});
    const QString path = awaitTask(_service.downloadCloud(record("5", "a.pdf")));
    QCOMPARE(readAll(path), QByteArray("first copy"));

    // The answer stops flowing half way: the download is abandoned, the earlier copy stays.
    FileStorageService::setDownloadStallTimeoutForTesting(std::chrono::milliseconds(150));
    ScriptedResponse stalling{200, QByteArray("second copy that never ends")};
    // A pause of 400 ms is longer than the stall limit of 150 ms set above, so the wait for more
    // data runs out and the download ends with a timeout.
    stalling.dripMs = 400;
    _server->enqueue(stalling);
    QVERIFY_THROWS_EXCEPTION(TimeoutError, awaitTask(_service.downloadCloud(record("5", "a.pdf"))));
    // The limit is shared by all downloads in the process. Clearing the override gives the last
    // download of this test, and the tests after it, the usual limit again.
    FileStorageService::setDownloadStallTimeoutForTesting(std::nullopt);
    QCOMPARE(readAll(path), QByteArray("first copy"));
    // Hidden files are listed as well, so a partial file left behind under any name would be
    // noticed.
    QCOMPARE(QDir(FileStorageService::downloadFolder(9)).entryList(QDir::Files | QDir::Hidden),
             QStringList{"a.pdf"});

    // After a failure the same record can still be downloaded, and a complete answer does replace
    // the earlier copy.
    _server->enqueue(ScriptedResponse{200, "second copy"});
    awaitTask(_service.downloadCloud(record("5", "a.pdf")));
    QCOMPARE(readAll(path), QByteArray("second copy"));
}

void TestFileStorageService::deleteUsesTheFilePath() {
    _server->enqueue(200, envelope("true"));
    awaitTask(_service.deleteFile(record("31", "a.pdf")));
    QCOMPARE(_server->lastRequest().method, QByteArray("DELETE"));
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/file/31"));

    // A refusal sent with status 200 still counts as a failure, because the success flag in the
    // body decides.
    _server->enqueue(200, R"({"isSuccess":false})");
    try {
        awaitTask(_service.deleteFile(record("31", "a.pdf")));
        QFAIL("a refusal did not raise");
    } catch (const StateError &error) {
        QCOMPARE(error.message(), QStringLiteral("حذف فایل ناموفق بود"));
    }
}

void TestFileStorageService::webPageInPlaceOfTheFileIsNotSaved() {
    // A gateway's error page sent with success: the earlier copy stays as it was.
    const QString path = FileStorageService::downloadFolder(9) + QStringLiteral("/a.pdf");
    // Stores a proper copy first, so that the later check can tell whether the web page overwrote
    // it.
    _server->setDefaultResponse(
        ScriptedResponse{200, "%PDF-1.4 first", {{"Content-Type", "application/pdf"}}});
    QCOMPARE(awaitTask(_service.downloadCloud(record(QStringLiteral("5"), "a.pdf"))), path);
    _server->setDefaultResponse(ScriptedResponse{200,
                                                 "<html><body>Bad Gateway</body></html>",
                                                 {{"Content-Type", "text/html; charset=utf-8"}}});
    try {
        awaitTask(_service.downloadCloud(record(QStringLiteral("5"), "a.pdf")));
        QFAIL("a web page was saved as the file");
    } catch (const StateError &error) {
        // The page has no message to show, so the error must be the general download text and not
        // a piece of the HTML.
        QCOMPARE(error.message(), FileStorageService::downloadFailedMessage());
    }
    QCOMPARE(readAll(path), QByteArray("%PDF-1.4 first"));
    // A stored web page is still downloaded; not being an allowed kind of file, it is kept
    // without the extension that would open it in a browser.
    FileRecordModel page = record(QStringLiteral("6"), "page.html");
    // The type on the record makes the difference: the server still gives the same HTML answer,
    // but now a web page is what the record promises, so it is accepted.
    page.mimeType = QStringLiteral("text/html");
    const QString pagePath = awaitTask(_service.downloadCloud(page));
    QVERIFY2(pagePath.endsWith(QStringLiteral("/page")), qPrintable(pagePath));
    QCOMPARE(readAll(pagePath), QByteArray("<html><body>Bad Gateway</body></html>"));
}

void TestFileStorageService::documentsKeepTheirExtension() {
    // The picker never offers Word files, yet a case may hold them: once downloaded they must
    // still open with the word processor.
    const struct {
        const char *name;
        const char *mime;
        const char *expected;
    } rows[] = {
        {"brief.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
         "/brief.docx"},
        {"letter.doc", "application/msword", "/letter.doc"},
        {"notes.txt", "text/plain", "/notes.txt"},
        {"brief.docx.exe", "application/octet-stream", "/brief.docx"},
    };
    // Only the local path is worked out here, without any request. In the last row just the final
    // extension is taken off: brief.docx.exe becomes brief.docx, which keeps the .docx since that
    // is a document kind.
    for (const auto &row : rows) {
        FileRecordModel file = record(QStringLiteral("7"), QString::fromUtf8(row.name));
        file.mimeType = QString::fromLatin1(row.mime);
        const QString path = FileStorageService::localPathFor(file);
        QVERIFY2(path.endsWith(QString::fromUtf8(row.expected)), qPrintable(path));
    }
}

// Runs with a core application only, which provides the event loop that network and coroutines
// need. No widgets can be created here, so the picker has to be the fake one.
QTEST_GUILESS_MAIN(TestFileStorageService)
#include "tst_file_storage_service.moc"
