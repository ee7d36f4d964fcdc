#pragma once
#include <QString>
#include <stdexcept>

// An error that carries a message meant for the operator. Services throw it;
// windows catch it and show its text in their own words.
class LxError : public std::runtime_error {
public:
    explicit LxError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) { }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
