#pragma once

#include "JsonCodec.h"

#include <QList>
#include <QMap>
#include <QString>

#include <rapidjson/document.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Keeps what still decodes of saved JSON that no longer decodes as a whole (a file of an older or
// newer version, or one damaged value). A record keeps every stored key that decodes and takes the
// default for the rest; a list or map keeps the elements that decode. Never fails, never logs; it
// is the slow path after a strict decode failed, so it favours simplicity over speed.
namespace TolerantDecoder {

// One candidate piece decoded as T, or nothing.
template <typename T>
std::optional<T> decode(const rapidjson::Value &piece)
{
    T value{};
    QString problem;
    if (!JsonCodec::read(piece, value, problem))
        return std::nullopt;
    return value;
}

namespace detail {

inline void setMember(rapidjson::Document &object, const rapidjson::Value &name, const rapidjson::Value &value)
{
    auto &allocator = object.GetAllocator();
    auto found = object.FindMember(name);
    if (found != object.MemberEnd()) {
        found->value.CopyFrom(value, allocator);
        return;
    }
    rapidjson::Value key(name, allocator);
    rapidjson::Value copy(value, allocator);
    object.AddMember(key, copy, allocator);
}

} // namespace detail

// The stored object laid over the default's keys. Each pass drops the one stored key, first in
// sort order, that breaks decoding on its own, until the merge decodes. A nested value stays or
// goes as a whole.
template <typename T>
T repair(const rapidjson::Value *stored, const T &defaults)
{
    if (!stored || !stored->IsObject())
        return defaults;
    const std::optional<QByteArray> encoded = JsonCodec::encode(defaults);
    rapidjson::Document base;
    if (!encoded || !JsonCodec::parse(*encoded, base) || !base.IsObject())
        return defaults;

    rapidjson::Document working;
    working.CopyFrom(*stored, working.GetAllocator());

    for (;;) {
        rapidjson::Document merged;
        merged.CopyFrom(base, merged.GetAllocator());
        for (auto member = working.MemberBegin(); member != working.MemberEnd(); ++member)
            detail::setMember(merged, member->name, member->value);
        if (std::optional<T> value = decode<T>(merged))
            return *value;
        if (working.MemberCount() == 0)
            return defaults;

        std::vector<std::string> keys;
        for (auto member = working.MemberBegin(); member != working.MemberEnd(); ++member)
            keys.emplace_back(member->name.GetString(), member->name.GetStringLength());
        std::sort(keys.begin(), keys.end());
        bool dropped = false;
        for (const std::string &key : keys) {
            rapidjson::Document probe;
            probe.CopyFrom(base, probe.GetAllocator());
            const rapidjson::Value name(rapidjson::StringRef(key.data(), rapidjson::SizeType(key.size())));
            detail::setMember(probe, name, working.FindMember(name)->value);
            if (!decode<T>(probe)) {
                working.RemoveMember(name);
                dropped = true;
                break;
            }
        }
        // Every key decodes alone but not together: nothing of the stored object survives.
        if (!dropped)
            return defaults;
    }
}

// The elements of a stored array that decode, in stored order. With `makeDefault`, an object element
// that does not decode is repaired over a default element of its own, so elements that lack an id do
// not share one.
template <typename T>
QList<T> list(const rapidjson::Value *stored, const std::function<T()> &makeDefault)
{
    QList<T> result;
    if (!stored || !stored->IsArray())
        return result;
    for (const rapidjson::Value &element : stored->GetArray()) {
        if (std::optional<T> value = decode<T>(element))
            result.append(std::move(*value));
        else if (makeDefault && element.IsObject())
            result.append(repair<T>(&element, makeDefault()));
    }
    return result;
}

// The elements of a stored array that decode, in stored order; none is repaired.
template <typename T>
QList<T> list(const rapidjson::Value *stored)
{
    return list<T>(stored, std::function<T()>());
}

// The members of a stored object whose values decode, under their keys.
template <typename T>
QMap<QString, T> map(const rapidjson::Value *stored)
{
    QMap<QString, T> result;
    if (!stored || !stored->IsObject())
        return result;
    for (auto member = stored->MemberBegin(); member != stored->MemberEnd(); ++member) {
        if (std::optional<T> value = decode<T>(member->value))
            result.insert(QString::fromUtf8(member->name.GetString(), qsizetype(member->name.GetStringLength())),
                          std::move(*value));
    }
    return result;
}

// The member `key` of an object, or nothing.
inline const rapidjson::Value *member(const rapidjson::Value &object, const char *key)
{
    if (!object.IsObject())
        return nullptr;
    auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

} // namespace TolerantDecoder
