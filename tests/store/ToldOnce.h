#pragma once

#include <QList>
#include <QtTest>

#include <functional>
#include <optional>

// The table of a part whose setters tell their field through its outlet once per real change, never for a
// value equal to the one held, and no other field with it. A test declares `Steps` as a metatype, adds the
// rows of its fields and plays each row on a part of its own.
template <typename Part, typename Field>
struct ToldOnce {
    using Step = std::function<void(Part &)>;
    using Steps = QList<Step>;

    // One field's setter with its initial value and one or two others (a switch has only one).
    struct Values {
        const char *name;
        Field field;
        Step initial;
        Step first;
        std::optional<Step> second;
    };

    template <typename T>
    static Step setting(void (Part::*setter)(T), T value)
    {
        return [setter, value](Part &part) { (part.*setter)(value); };
    }

    // The columns "field", "steps" and "told" (how many times the field is told), and the rows of each field.
    static void addRows(const QList<Values> &fields)
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<int>("told");
        for (const Values &values : fields) {
            const QByteArray name(values.name);
            QTest::newRow(name + ": the initial value again") << values.field << Steps{values.initial} << 0;
            QTest::newRow(name + ": changed") << values.field << Steps{values.first} << 1;
            QTest::newRow(name + ": the same value twice") << values.field << Steps{values.first, values.first} << 1;
            QTest::newRow(name + ": changed and back") << values.field << Steps{values.first, values.initial} << 2;
            if (values.second)
                QTest::newRow(name + ": changed twice") << values.field << Steps{values.first, *values.second} << 2;
        }
    }

    // Plays the current row's steps on `part`, whose outlet appends every field it tells to `fields`.
    static void play(Part &part, const QList<Field> &fields)
    {
        QFETCH(Field, field);
        QFETCH(Steps, steps);
        QFETCH(int, told);
        for (const Step &step : steps)
            step(part);
        QCOMPARE(fields, QList<Field>(told, field));
    }
};
