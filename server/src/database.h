#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelvora::server {

struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One prepared statement, reset when it goes out of scope. Statements are cached per connection
// by their SQL text, so one SQL text is used by one Statement at a time. Every value from a request
// reaches SQLite through bind(), never through the SQL text.
class Statement {
public:
    Statement(sqlite3 *db, sqlite3_stmt *stmt) : _db(db), _stmt(stmt) {}
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement(Statement &&other) noexcept : _db(other._db), _stmt(other._stmt) {
        other._stmt = nullptr;
    }
    ~Statement();

    Statement &bind(int index, int64_t value);
    Statement &bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
    Statement &bind(int index, double value);
    Statement &bind(int index, const std::string &value);
    Statement &bind(int index, const char *value) { return bind(index, std::string(value)); }
    Statement &bind(int index, const std::optional<std::string> &value);
    Statement &bind(int index, std::nullptr_t);

    // One step; true while a row is available.
    bool step();
    // Runs to completion (for statements without rows), then resets for the next use.
    void run();
    // Makes the statement ready to bind and step again.
    void reset();

    bool isNull(int column) const;
    int64_t getInt(int column) const;
    double getDouble(int column) const;
    std::string getText(int column) const;
    std::optional<std::string> getOptText(int column) const;
    std::optional<int64_t> getOptInt(int column) const;

private:
    sqlite3 *_db;
    sqlite3_stmt *_stmt;
};

// A connection with its own cache of prepared statements; used by one thread at a time.
class Connection {
public:
    explicit Connection(const std::filesystem::path &file);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    Statement prepare(const std::string &sql);
    void exec(const std::string &sql);
    int64_t lastInsertId() const { return sqlite3_last_insert_rowid(_db); }
    int changes() const { return sqlite3_changes(_db); }
    sqlite3 *handle() const { return _db; }

private:
    sqlite3 *_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt *> _cache;
};

// A transaction that rolls back unless committed. Writers start IMMEDIATE so two writers never
// dead-lock on upgrading a read lock.
class Transaction {
public:
    explicit Transaction(Connection &conn, bool write = true);
    ~Transaction();
    void commit();

private:
    Connection &_conn;
    bool _done = false;
};

// The pool of connections to the one database file (WAL mode, busy time-out). A request thread
// borrows a connection for the length of its handler.
class Database {
public:
    explicit Database(std::filesystem::path file);

    class Lease {
    public:
        Lease(Database &db, std::unique_ptr<Connection> conn) : _db(&db), _conn(std::move(conn)) {}
        Lease(Lease &&) = default;
        ~Lease();
        Connection &operator*() { return *_conn; }
        Connection *operator->() { return _conn.get(); }

    private:
        Database *_db;
        std::unique_ptr<Connection> _conn;
    };

    Lease acquire();
    const std::filesystem::path &file() const { return _file; }

private:
    std::filesystem::path _file;
    std::mutex _mutex;
    std::vector<std::unique_ptr<Connection>> _idle;
};

} // namespace kelvora::server
