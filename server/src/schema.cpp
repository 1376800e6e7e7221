#include "schema.h"

namespace kelvora::server {

void createSchema(Connection &conn) {
    Transaction tx(conn);
    conn.exec(R"SQL(
CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);

CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    phone TEXT NOT NULL UNIQUE,
    first_name TEXT NOT NULL DEFAULT '',
    last_name TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '',
    role TEXT NOT NULL DEFAULT 'User',
    created_at TEXT NOT NULL);

CREATE TABLE IF NOT EXISTS otp_codes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    phone TEXT NOT NULL,
    code_hash TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    used INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS otp_codes_phone ON otp_codes(phone, created_at);

CREATE TABLE IF NOT EXISTS cases (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL,
    title TEXT NOT NULL,
    description TEXT,
    case_number TEXT,
    status TEXT NOT NULL DEFAULT 'New',
    priority TEXT,
    client_name TEXT,
    court_name TEXT,
    branch TEXT,
    judge_name TEXT,
    next_session_date TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT,
    closed_at TEXT);
CREATE INDEX IF NOT EXISTS cases_user ON cases(user_id, updated_at);

CREATE TABLE IF NOT EXISTS case_entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    case_id INTEGER NOT NULL,
    user_id INTEGER NOT NULL,
    entry_type_id INTEGER NOT NULL,
    title TEXT,
    content TEXT NOT NULL,
    parent_entry_id INTEGER,
    ai_answer_id INTEGER,
    ai_answer_question TEXT,
    source_file_id INTEGER,
    source_file_name TEXT,
    is_deleted INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS case_entries_case ON case_entries(case_id, user_id);

CREATE TABLE IF NOT EXISTS ai_answers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL,
    case_id INTEGER NOT NULL,
    question_entry_id INTEGER NOT NULL DEFAULT 0,
    question TEXT NOT NULL,
    answer TEXT NOT NULL,
    citations TEXT NOT NULL DEFAULT '[]',
    confidence_score REAL,
    model_version TEXT,
    processing_time_ms INTEGER,
    created_at TEXT NOT NULL);

CREATE TABLE IF NOT EXISTS files (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL,
    case_id INTEGER NOT NULL,
    title TEXT NOT NULL,
    original_name TEXT NOT NULL,
    mime_type TEXT NOT NULL,
    size_bytes INTEGER NOT NULL,
    stored_name TEXT NOT NULL UNIQUE,
    created_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS files_case ON files(user_id, case_id);

CREATE TABLE IF NOT EXISTS laws (
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    approval_date TEXT,
    last_amendment TEXT,
    position INTEGER NOT NULL);

CREATE TABLE IF NOT EXISTS articles (
    id INTEGER PRIMARY KEY,
    law_id INTEGER NOT NULL,
    position INTEGER NOT NULL,
    number TEXT NOT NULL,
    title TEXT,
    content TEXT NOT NULL,
    source_type TEXT,
    source_reference TEXT);
CREATE INDEX IF NOT EXISTS articles_law ON articles(law_id, position);

CREATE TABLE IF NOT EXISTS article_notes (
    id INTEGER PRIMARY KEY,
    article_id INTEGER NOT NULL,
    position INTEGER NOT NULL,
    number TEXT NOT NULL,
    title TEXT,
    content TEXT NOT NULL,
    source_type TEXT,
    source_reference TEXT);
CREATE INDEX IF NOT EXISTS article_notes_article ON article_notes(article_id, position);

-- Normalised text of every article (title, number and body) and of its notes, one row per
-- article (rowid = article id), for the text search and the topic ranking.
CREATE VIRTUAL TABLE IF NOT EXISTS article_index USING fts5(
    body, notes, tokenize = 'unicode61 remove_diacritics 2');

CREATE TABLE IF NOT EXISTS legal_searches (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL,
    query_text TEXT NOT NULL,
    created_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS legal_searches_user ON legal_searches(user_id, id);

CREATE TABLE IF NOT EXISTS legal_search_results (
    search_id INTEGER NOT NULL,
    rank INTEGER NOT NULL,
    article_id INTEGER NOT NULL,
    score REAL NOT NULL,
    PRIMARY KEY (search_id, rank));

CREATE TABLE IF NOT EXISTS notifications (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL,
    title TEXT NOT NULL,
    message TEXT NOT NULL,
    is_seen INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS notifications_user ON notifications(user_id, is_seen, id);

CREATE TABLE IF NOT EXISTS faqs (
    id INTEGER PRIMARY KEY,
    question TEXT NOT NULL,
    answer TEXT NOT NULL,
    display_order INTEGER NOT NULL);
)SQL");
    // User cases are numbered after the sample case, so its id stays unique.
    conn.exec("INSERT INTO sqlite_sequence(name, seq) SELECT 'cases', 48 "
              "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'cases')");
    tx.commit();
}

} // namespace kelvora::server
