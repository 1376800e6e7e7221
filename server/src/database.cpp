#include "database.h"

namespace kelvora::server {

namespace {

[[noreturn]] void fail(sqlite3 *db, const std::string &what) {
    throw DatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

} // namespace

Statement::~Statement() {
    if (_stmt) {
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
    }
}

Statement &Statement::bind(int index, int64_t value) {
    if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK)
        fail(_db, "bind");
    return *this;
}

Statement &Statement::bind(int index, double value) {
    if (sqlite3_bind_double(_stmt, index, value) != SQLITE_OK)
        fail(_db, "bind");
    return *this;
}

Statement &Statement::bind(int index, const std::string &value) {
    if (sqlite3_bind_text(_stmt, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
        fail(_db, "bind");
    }
    return *this;
}

Statement &Statement::bind(int index, const std::optional<std::string> &value) {
    return value ? bind(index, *value) : bind(index, nullptr);
}

Statement &Statement::bind(int index, std::nullptr_t) {
    if (sqlite3_bind_null(_stmt, index) != SQLITE_OK)
        fail(_db, "bind");
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(_db, "step");
}

void Statement::run() {
    while (step()) {
    }
    reset();
}

void Statement::reset() {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(_stmt, column) == SQLITE_NULL;
}

int64_t Statement::getInt(int column) const {
    return sqlite3_column_int64(_stmt, column);
}

double Statement::getDouble(int column) const {
    return sqlite3_column_double(_stmt, column);
}

std::string Statement::getText(int column) const {
    auto *text = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, column));
    if (!text)
        return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(_stmt, column)));
}

std::optional<std::string> Statement::getOptText(int column) const {
    if (isNull(column))
        return std::nullopt;
    return getText(column);
}

std::optional<int64_t> Statement::getOptInt(int column) const {
    if (isNull(column))
        return std::nullopt;
    return getInt(column);
}

Connection::Connection(const std::filesystem::path &file) {
    // Memory statistics take one process-wide lock on every allocation; the server never reads
    // them, and with many request threads that lock is the bottleneck.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
    if (sqlite3_open_v2(file.c_str(), &_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw DatabaseError("cannot open database: " + message);
    }
    sqlite3_busy_timeout(_db, 10000);
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

Connection::~Connection() {
    for (auto &[sql, stmt] : _cache) {
        sqlite3_finalize(stmt);
    }
    sqlite3_close(_db);
}

Statement Connection::prepare(const std::string &sql) {
    auto it = _cache.find(sql);
    if (it == _cache.end()) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(_db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
            SQLITE_OK) {
            fail(_db, "prepare");
        }
        it = _cache.emplace(sql, stmt).first;
    }
    return Statement(_db, it->second);
}

void Connection::exec(const std::string &sql) {
    char *error = nullptr;
    if (sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown";
        sqlite3_free(error);
        throw DatabaseError("exec: " + message);
    }
}

Transaction::Transaction(Connection &conn, bool write) : _conn(conn) {
    _conn.exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
    if (!_done) {
        try {
            _conn.exec("ROLLBACK");
        } catch (const DatabaseError &) {
        }
    }
}

void Transaction::commit() {
    _conn.exec("COMMIT");
    _done = true;
}

Database::Database(std::filesystem::path file) : _file(std::move(file)) {}

Database::Lease Database::acquire() {
    {
        std::lock_guard lock(_mutex);
        if (!_idle.empty()) {
            auto conn = std::move(_idle.back());
            _idle.pop_back();
            return Lease(*this, std::move(conn));
        }
    }
    return Lease(*this, std::make_unique<Connection>(_file));
}

Database::Lease::~Lease() {
    if (_conn && _db) {
        std::lock_guard lock(_db->_mutex);
        _db->_idle.push_back(std::move(_conn));
    }
}

} // namespace kelvora::server
