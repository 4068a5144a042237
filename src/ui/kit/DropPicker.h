#pragma once

#include "DropItem.h"

#include <QVariant>

#include <functional>
#include <optional>

// The rows of a pop-up picker: its values in groups, a divider before every group but the first,
// the current value checked, and choosing a row writes its value back.
namespace DropPicker {

struct Options {
    std::function<QString(const QVariant &)> title;
    std::function<std::optional<QString>(const QVariant &)> detail = [](const QVariant &) { return std::nullopt; };
    std::function<std::optional<QString>(const QVariant &)> flag = [](const QVariant &) { return std::nullopt; };
    std::function<std::optional<AIProvider>(const QVariant &)> aiProvider = [](const QVariant &) {
        return std::optional<AIProvider>();
    };
};

// A provider's mark wins over a flag.
QList<DropItem> rows(const QList<QVariantList> &groups, const QVariant &selection, const Options &options,
                     const std::function<void(const QVariant &)> &choose);

} // namespace DropPicker
