#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <optional>
#include <utility>

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

class ScriptableConnection;

// One part of a multipart/form-data body.
struct MultipartPart {
    HeaderList headers;
    QByteArray body;
    // Case-insensitive header lookup; empty when absent.
    QByteArray header(const QByteArray &name) const;
    // The "name" and "filename" parameters of Content-Disposition.
    QString name() const;
    QString fileName() const;
};

// A request as the server received it.
struct RecordedRequest {
    QByteArray method;
    QString path;       // percent-decoded path, without the query
    QString rawQuery;   // query text exactly as sent, without "?"
    QUrlQuery query;    // the same query, parsed (repeated keys kept)
    QByteArray target;  // request target as sent, e.g. "/a/b?x=1"
    HeaderList headers; // in the order received
    QByteArray body;    // the complete body (chunked bodies are reassembled)

    // Case-insensitive header lookup; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // Query value as text (first occurrence), percent-decoded.
    QString queryValue(const QString &key) const;
    // Parts of a multipart body, split on the boundary of Content-Type; empty when the body
    // is not multipart.
    QList<MultipartPart> multipartParts() const;
};

// A canned answer.
struct ScriptedResponse {
    int status = 200;
    QByteArray body;
    HeaderList headers; // Content-Length is always added; Content-Type defaults to JSON
    int delayMs = 0;    // wait before sending anything
    int dripMs = 0;     // > 0: send the body one byte every dripMs milliseconds
    bool closeAfter = false;
    // After `body`, filler bytes without end (one every dripMs when dripping, else as fast as
    // the peer reads); no Content-Length unless `contentLength` claims one.
    bool endless = false;
    char filler = ' ';
    // Sent as Content-Length instead of the body's true size (a claim that may be false).
    std::optional<qint64> contentLength;

    static ScriptedResponse json(int status, const QByteArray &body) { return {status, body}; }
};

// A loopback HTTP/1.1 server inside the test process. It records every request and answers
// from a per-path handler, else from a queue, else with the default answer (404, empty).
// Connections are kept alive between requests unless the client or the answer closes them.
class ScriptableServer : public QObject {
    Q_OBJECT
public:
    using Response = ScriptedResponse;
    using Handler = std::function<ScriptedResponse(const RecordedRequest &)>;

    explicit ScriptableServer(QObject *parent = nullptr);
    ~ScriptableServer() override;

    // Listens on `address` (127.0.0.1 unless named, e.g. 127.0.0.2 for a second host) with a
    // free port; false when that fails.
    bool start(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost));
    quint16 port() const;
    // "http://<address>:<port>" followed by `path` (which may carry a query).
    QUrl url(const QString &path = QString()) const;
    QString baseUrl() const;

    void enqueue(const ScriptedResponse &response);
    void enqueue(int status, const QByteArray &body) { enqueue(ScriptedResponse{status, body}); }
    // Answers every request whose decoded path equals `path` (takes precedence over the queue).
    void on(const QString &path, Handler handler);
    void setDefaultResponse(const ScriptedResponse &response) { _default = response; }

    const QList<RecordedRequest> &requests() const { return _requests; }
    RecordedRequest lastRequest() const;
    int requestCount() const { return int(_requests.size()); }
    void clearRequests() { _requests.clear(); }
    // Number of TCP connections accepted so far (shows whether keep-alive was used).
    int connectionCount() const { return _connections; }
    // Body bytes written by endless answers so far.
    qint64 endlessBytesSent() const { return _endlessBytes; }
    // Spins the event loop until `count` requests were received or `timeoutMs` passed.
    bool waitForRequests(int count, int timeoutMs = 5000);

    // Holding: the request that arrives as number `index` (0 is the next one to arrive) is
    // recorded and left without an answer until release(); the others are answered as usual.
    // A negative index holds nothing.
    void holdRequest(int index);
    bool isHolding() const;
    // The held request (empty when none is held).
    RecordedRequest heldRequest() const { return _held; }
    // What the server would have answered to the held request.
    ScriptedResponse heldAnswer() const { return _heldAnswer; }
    // Spins the event loop until a request is held or `timeoutMs` passed.
    bool waitForHeld(int timeoutMs = 5000);
    // Answers the held request with `response`; nothing happens when the client has given up
    // on it meanwhile (the connection is gone).
    void release(const ScriptedResponse &response);

Q_SIGNALS:
    void requestReceived(const RecordedRequest &request);

private:
    friend class ScriptableConnection;
    // Records the request and picks its answer.
    ScriptedResponse _handle(const RecordedRequest &request);

    QTcpServer _server;
    QList<ScriptedResponse> _queue;
    QHash<QString, Handler> _handlers;
    ScriptedResponse _default{404, QByteArray()};
    QList<RecordedRequest> _requests;
    int _connections = 0;
    qint64 _endlessBytes = 0;
    int _holdAt = -1; // in _requests
    RecordedRequest _held;
    ScriptedResponse _heldAnswer;
    QPointer<ScriptableConnection> _heldConnection;
};
