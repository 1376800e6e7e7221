/*
 * Runs a small HTTP server inside the test process that records each complete request and answers
 * it from a script. A new socket gets its own ScriptableConnection, which collects bytes, cuts one
 * request off the buffer and passes it to the server's _handle() for an answer. That answer is
 * sent at once, after a delay, or on release() when the request is held, and _finish() then closes
 * the connection or parses the next request. Everything is driven by Qt signals and timers, so
 * nothing is accepted or answered unless the event loop runs.
 */
#include "support/scriptable_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Returns the first match, ignoring case. A missing header and an empty one both give an empty
// array; hasHeader() tells them apart.
QByteArray headerOf(const HeaderList &headers, const QByteArray &name) {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The name must follow the start or a semicolon, so that asking for "name" does not match the end
// of "filename". For form-data; name="doc"; filename="a.pdf" it gives doc. Only double-quoted
// values are found.
QString dispositionParameter(const QByteArray &disposition, const QString &name) {
    const QRegularExpression pattern(
        QStringLiteral(R"re((?:^|;)\s*%1="([^"]*)")re").arg(QRegularExpression::escape(name)));
    auto match = pattern.match(QString::fromUtf8(disposition));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QByteArray MultipartPart::header(const QByteArray &name) const {
    return headerOf(headers, name);
}
QString MultipartPart::name() const {
    return dispositionParameter(header("Content-Disposition"), QStringLiteral("name"));
}
QString MultipartPart::fileName() const {
    return dispositionParameter(header("Content-Disposition"), QStringLiteral("filename"));
}

QByteArray RecordedRequest::header(const QByteArray &name) const {
    return headerOf(headers, name);
}

bool RecordedRequest::hasHeader(const QByteArray &name) const {
    for (const auto &pair : headers)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Percent escapes are decoded, but a plus sign stays a plus sign, as QUrlQuery does not treat it
// as a space.
QString RecordedRequest::queryValue(const QString &key) const {
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// Walks the body from delimiter to delimiter. A body that is not multipart, or has no boundary,
// gives an empty list; one that breaks off gives the parts completed before the break.
QList<MultipartPart> RecordedRequest::multipartParts() const {
    QList<MultipartPart> parts;
    const QByteArray type = header("Content-Type");
    const int at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/") || at < 0)
        return parts;
    // 9 is the length of "boundary=". Parameters after a semicolon and surrounding quotes are then
    // removed, since neither belongs to the delimiter.
    QByteArray boundary = type.mid(at + 9);
    if (int semicolon = boundary.indexOf(';'); semicolon >= 0)
        boundary.truncate(semicolon);
    boundary = boundary.trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break; // closing delimiter
        pos = body.indexOf("\r\n", pos);
        if (pos < 0)
            break;
        pos += 2;
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        // The line break before a delimiter belongs to the delimiter, so it is part of the search
        // and stays out of the part's body.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (headerEnd < 0 || next < 0)
            break;
        MultipartPart part;
        // When the next blank line lies beyond the next delimiter it belongs to a later part, so
        // this part is added without headers or body.
        if (headerEnd <= next) {
            for (const QByteArray &line : body.mid(pos, headerEnd - pos).split('\n')) {
                const QByteArray trimmed = line.trimmed();
                const int colon = trimmed.indexOf(':');
                if (colon > 0)
                    part.headers.append(
                        {trimmed.left(colon).trimmed(), trimmed.mid(colon + 1).trimmed()});
            }
            // With headerEnd at 50 and next at 60, the body is the 6 bytes from 54 to 59.
            part.body = body.mid(headerEnd + 4, next - headerEnd - 4);
        }
        parts.append(part);
        // Skips only the line break, leaving pos on the delimiter as the top of the loop expects.
        pos = next + 2;
    }
    return parts;
}

// One accepted connection: parses requests one after the other and writes their answers.
class ScriptableConnection : public QObject {
    friend class ScriptableServer;

public:
    ScriptableConnection(ScriptableServer *server, QTcpSocket *socket)
        : QObject(server), _server(server), _socket(socket) {
        // The connection takes over the socket, so deleting the connection on disconnect also
        // frees the socket.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this] {
            // Bytes are appended because a request may arrive in several reads, or several
            // requests in one.
            _buffer += _socket->readAll();
            _parse();
        });
        connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    }

private:
    // Takes one complete request off the buffer when there is one and no answer is pending.
    void _parse() {
        // Answers must leave in the order of the requests, so later bytes wait in the buffer until
        // _finish() clears the flag and parses again.
        if (_busy)
            return;
        const qsizetype headerEnd = _buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes. value() gives an empty array for missing fields of the request line.
        const QList<QByteArray> lines = _buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        RecordedRequest request;
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        const QByteArray version = requestLine.value(2);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        qsizetype consumed = headerEnd + 4;
        if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
            // Reassemble a chunked body; wait for more bytes when it is not complete yet.
            QByteArray body;
            qsizetype pos = consumed;
            // For "4\r\nWiki\r\n0\r\n\r\n" with pos at 0, lineEnd is 1, the data starts at 3 and
            // pos moves to 1 + 2 + 4 + 2 = 9, where the zero chunk ends the body. An early return
            // leaves the buffer whole, so the next read decodes the body again from its start.
            for (;;) {
                const qsizetype lineEnd = _buffer.indexOf("\r\n", pos);
                if (lineEnd < 0)
                    return;
                QByteArray sizeText = _buffer.mid(pos, lineEnd - pos);
                // Chunk extensions may follow the size after a semicolon and are ignored.
                if (int semicolon = sizeText.indexOf(';'); semicolon >= 0)
                    sizeText.truncate(semicolon);
                bool ok = false;
                const qsizetype size = sizeText.trimmed().toLongLong(&ok, 16);
                if (!ok)
                    return _fail();
                if (size == 0) {
                    // Trailer fields after the last chunk are skipped and not added to the
                    // request's headers.
                    const qsizetype trailerEnd = _buffer.indexOf("\r\n\r\n", lineEnd);
                    if (_buffer.mid(lineEnd, 4) == "\r\n\r\n")
                        consumed = lineEnd + 4;
                    else if (trailerEnd >= 0)
                        consumed = trailerEnd + 4;
                    else
                        return;
                    break;
                }
                if (_buffer.size() < lineEnd + 2 + size + 2)
                    return;
                body += _buffer.mid(lineEnd + 2, size);
                pos = lineEnd + 2 + size + 2;
            }
            request.body = body;
        } else {
            // Starts as true so that a request without Content-Length passes as one with an empty
            // body.
            bool ok = true;
            const QByteArray lengthText = request.header("Content-Length");
            const qsizetype length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
            if (!ok || length < 0)
                return _fail();
            if (_buffer.size() < consumed + length)
                return;
            request.body = _buffer.mid(consumed, length);
            consumed += length;
        }
        // Reached only with a complete request, so the buffer again begins at the start of the
        // next one.
        _buffer.remove(0, consumed);

        const QByteArray target = request.target;
        const qsizetype question = target.indexOf('?');
        const QByteArray rawPath = question < 0 ? target : target.left(question);
        request.rawQuery = question < 0 ? QString() : QString::fromUtf8(target.mid(question + 1));
        // Only the path is decoded here; it is the key for handlers, while target keeps the form
        // that was sent.
        request.path = QUrl::fromPercentEncoding(rawPath);
        request.query.setQuery(request.rawQuery);

        _closeAfter =
            version == "HTTP/1.0" || request.header("Connection").toLower().contains("close");
        // Set before _handle(), so that a handler which runs the event loop cannot make this
        // connection parse another request meanwhile.
        _busy = true;
        // Taken before _handle() appends the request, so it is the position the request will get
        // in _requests.
        const qsizetype index = _server->_requests.size();
        const ScriptedResponse response = _server->_handle(request);
        // The handler has already run, or the queued answer has been taken, by the time a request
        // is held; that answer is kept in _heldAnswer. _busy stays set, so this connection reads
        // no further request until release().
        if (index == _server->_holdAt) {
            _server->_held = _server->_requests.value(index);
            _server->_heldAnswer = response;
            _server->_heldConnection = this;
            return;
        }
        // With this object as the timer's context, a delayed answer is dropped if the connection
        // is deleted first.
        if (response.delayMs > 0)
            QTimer::singleShot(response.delayMs, this, [this, response] { _send(response); });
        else
            _send(response);
    }

    void _fail() {
        _socket->write(
            "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // disconnectFromHost() lets the pending 400 go out before the socket closes.
        _socket->disconnectFromHost();
    }

    // Writes the head, then the body in one of three ways: whole, one byte per tick, or followed
    // by endless filler. Only the first two reach _finish().
    void _send(const ScriptedResponse &response) {
        const bool close = _closeAfter || response.closeAfter;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                          reasonPhrase(response.status) + "\r\n";
        bool hasType = false;
        for (const auto &[key, value] : response.headers) {
            // A scripted Content-Length header is dropped, because the length is written once
            // below, from contentLength or the body's real size.
            if (key.compare("Content-Length", Qt::CaseInsensitive) == 0)
                continue;
            hasType = hasType || key.compare("Content-Type", Qt::CaseInsensitive) == 0;
            head += key + ": " + value + "\r\n";
        }
        if (!hasType && !response.body.isEmpty())
            head += "Content-Type: application/json; charset=utf-8\r\n";
        // An explicit contentLength wins even when it disagrees with the body, which lets a test
        // announce a false size. An endless answer without one has no length at all.
        if (response.contentLength)
            head += "Content-Length: " + QByteArray::number(*response.contentLength) + "\r\n";
        else if (!response.endless)
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += close || response.endless ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
        head += "\r\n";
        if (response.endless) {
            _socket->write(head + response.body);
            _sendEndless(response);
            return;
        }
        if (response.dripMs <= 0 || response.body.isEmpty()) {
            _socket->write(head + response.body);
            _finish(close);
            return;
        }
        _socket->write(head);
        _socket->flush();
        auto *timer = new QTimer(this);
        timer->setInterval(response.dripMs);
        // Shared, because the lambda's own copies are const while the count must survive from tick
        // to tick. A 5-byte body with dripMs 10 takes about 50 ms, then _finish() runs.
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, this, [this, timer, sent, response, close] {
            if (_socket->state() != QAbstractSocket::ConnectedState) {
                timer->deleteLater();
                return;
            }
            _socket->write(response.body.mid(*sent, 1));
            _socket->flush();
            if (++*sent >= response.body.size()) {
                timer->deleteLater();
                _finish(close);
            }
        });
        timer->start();
    }

    // Filler after the body until the peer goes away: whenever the socket's buffer drains, or
    // one byte per tick when dripping.
    void _sendEndless(const ScriptedResponse &response) {
        // Dripping sends single bytes; otherwise blocks of 64 KiB keep the number of writes low.
        const QByteArray block(response.dripMs > 0 ? 1 : 64 * 1024, response.filler);
        const auto more = [this, block] {
            if (_socket->state() != QAbstractSocket::ConnectedState)
                return;
            // Tops the socket's queue up to 256 KiB, four blocks when it is empty, so a slow
            // reader cannot make it grow without limit.
            while (_socket->bytesToWrite() < 256 * 1024) {
                _socket->write(block);
                // Counts filler handed to the socket, which may be more than the client has
                // received.
                _server->_endlessBytes += block.size();
                // A single byte is sent once per tick; without the break the loop would queue 256
                // KiB of them at once.
                if (block.size() == 1)
                    break;
            }
        };
        if (response.dripMs > 0) {
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, more);
            timer->start(response.dripMs);
            return;
        }
        // Each drained write asks for more; the direct call below supplies the first filler.
        connect(_socket, &QTcpSocket::bytesWritten, this, more);
        more();
    }

    // Clears _busy once the whole body has been handed to the socket. When closing, requests still
    // in the buffer are not parsed.
    void _finish(bool close) {
        _busy = false;
        if (close) {
            _socket->disconnectFromHost();
            return;
        }
        _parse(); // a pipelined request may already be waiting
    }

    ScriptableServer *_server;
    QTcpSocket *_socket;
    QByteArray _buffer;
    bool _busy = false;
    bool _closeAfter = false;
};

ScriptableServer::ScriptableServer(QObject *parent) : QObject(parent) {
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting sockets, so the loop takes them until none is
        // left.
        while (QTcpSocket *socket = _server.nextPendingConnection()) {
            ++_connections;
            new ScriptableConnection(this, socket);
        }
    });
}

ScriptableServer::~ScriptableServer() {
    _server.close();
}

// Port 0 lets the system pick a free port, so tests do not collide. When already listening it
// returns true and ignores the address.
bool ScriptableServer::start(const QHostAddress &address) {
    return _server.isListening() || _server.listen(address, 0);
}

quint16 ScriptableServer::port() const {
    return _server.serverPort();
}

QUrl ScriptableServer::url(const QString &path) const {
    return QUrl(baseUrl() + path);
}

// Call it after start(), since the address and port are known only while listening.
QString ScriptableServer::baseUrl() const {
    return QStringLiteral("http://%1:%2").arg(_server.serverAddress().toString()).arg(port());
}

// Queued answers are used once each, in order, and only by requests whose path has no handler.
void ScriptableServer::enqueue(const ScriptedResponse &response) {
    _queue.append(response);
}

// The path is matched decoded and without its query; a second handler for the same path replaces
// the first.
void ScriptableServer::on(const QString &path, Handler handler) {
    _handlers.insert(path, std::move(handler));
}

RecordedRequest ScriptableServer::lastRequest() const {
    return _requests.isEmpty() ? RecordedRequest{} : _requests.last();
}

// Runs the event loop while waiting, because the server lives in the same thread and could not
// receive anything otherwise. When the count is already reached it returns at once.
bool ScriptableServer::waitForRequests(int count, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (requestCount() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return requestCount() >= count;
}

void ScriptableServer::holdRequest(int index) {
    // The index counts from the requests recorded so far: with three recorded, 0 holds the fourth,
    // at position 3 in _requests. A negative index turns holding off.
    _holdAt = index < 0 ? -1 : int(_requests.size()) + index;
    _held = RecordedRequest{};
    _heldConnection = nullptr;
}

// Turns false again if the held client disconnects, since its connection then deletes itself.
bool ScriptableServer::isHolding() const {
    return !_heldConnection.isNull();
}

bool ScriptableServer::waitForHeld(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (_heldConnection.isNull() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !_heldConnection.isNull();
}

// Does nothing when no connection is held. The answer goes straight to _send(), so its delayMs has
// no effect.
void ScriptableServer::release(const ScriptedResponse &response) {
    _holdAt = -1;
    // The hold is emptied before sending, because _send() may go on to parse a waiting request
    // within the same call.
    if (QPointer<ScriptableConnection> connection = std::exchange(_heldConnection, nullptr))
        connection->_send(response);
}

// The request is recorded before the signal and the handler, so both can already find it through
// lastRequest(). A handler for the path comes first, then the queue, then the default answer,
// which is not used up.
ScriptedResponse ScriptableServer::_handle(const RecordedRequest &request) {
    _requests.append(request);
    Q_EMIT requestReceived(request);
    if (auto handler = _handlers.constFind(request.path); handler != _handlers.constEnd())
        return (*handler)(request);
    if (!_queue.isEmpty())
        return _queue.takeFirst();
    return _default;
}
