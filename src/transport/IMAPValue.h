#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

// One parsed element of a server response. The kind is kept, so NIL and "" never blur.
class IMAPValue {
public:
    enum class Kind { atom, string, list, nilValue };

    static IMAPValue atom(QString text);
    static IMAPValue string(QByteArray bytes);
    static IMAPValue list(QList<IMAPValue> values);
    static IMAPValue nilValue();

    IMAPValue() : kind_(Kind::nilValue) {}

    Kind kind() const { return kind_; }
    bool isList() const { return kind_ == Kind::list; }
    bool isAtom() const { return kind_ == Kind::atom; }
    bool isString() const { return kind_ == Kind::string; }
    bool isNil() const { return kind_ == Kind::nilValue; }

    // The elements of a list; empty for every other kind.
    const QList<IMAPValue> &elements() const;
    // The payload of an atom (its text) or of a string (its bytes), for callers that know the kind.
    const QString &atomText() const { return atom_; }
    const QByteArray &bytes() const { return bytes_; }

    // string: the bytes as UTF-8 (invalid sequences replaced); atom: its text, but nothing for NIL.
    std::optional<QString> text() const;
    std::optional<QByteArray> data() const;
    // An optional sign and one or more digits, nothing else, within 64 bits.
    std::optional<qint64> toInt() const;

    bool operator==(const IMAPValue &other) const;

private:
    Kind kind_;
    QString atom_;
    QByteArray bytes_;
    QList<IMAPValue> list_;
};

// Every member is relocatable: lists of values grow by moving memory, not element by element.
Q_DECLARE_TYPEINFO(IMAPValue, Q_RELOCATABLE_TYPE);

// Reads whole decimal text within the signed 64-bit range: "+17", "-3"; nothing for "12a", "" or overflow.
std::optional<qint64> parseDecimal(QStringView text);
std::optional<quint32> parseUInt32(QStringView text);
std::optional<quint64> parseUInt64(QStringView text);
