#pragma once
#include <QString>
#include <QByteArray>
#include <exception>

namespace platform {

// A database failure with the server's or the client library's error code. Client error codes
// 2002, 2003, 2006, 2013 and 2055 mean the connection is gone (or never came up); everything else
// is a statement error on a working connection.
class DbError : public std::exception {
public:
    DbError() = default;
    DbError(unsigned code, const QString& message, const QString& sqlState = {});

    unsigned code() const { return code_; }
    const QString& message() const { return message_; }
    const QString& sqlState() const { return sqlState_; }

    bool isLostConnection() const { return isLostConnectionCode(code_); }
    static bool isLostConnectionCode(unsigned code);

    const char* what() const noexcept override { return what_.constData(); }

private:
    unsigned code_ = 0;
    QString message_;
    QString sqlState_;
    QByteArray what_;
};

} // namespace platform
