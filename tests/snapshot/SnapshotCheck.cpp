// Runs the executable in snapshot mode and checks what it leaves: the exit status, and for a
// picture the PNG, its pixel size, its sRGB tag, that it is not blank and the colour at each probe.
//
//   snapshot_check [--status N] [--size WxH] [--running S] [--probe X,Y,COLOUR]...
//                  -- PROGRAM ARGUMENTS...
//
// The picture's path is the argument after "--snapshot". COLOUR names a colour of the palette the
// arguments ask for (light, or dark with "--dark"), or is a pair "#rrggbb/#rrggbb" for the views that
// paint fills of their own (the first for light, the second for dark); probes are exact, so they go
// on flat fills, never on text. With --running the program must still be running after S seconds and must have
// written nothing; it is then stopped. Otherwise the check waits for the program's own exit, however
// long a busy machine makes it: the only limit is the test's own time-out in CTest.
#include "Palette.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaProperty>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

struct Probe {
    QPoint at;
    QString colour;
};

struct Check {
    int status = 0;
    QSize size{1324, 800};
    std::optional<int> running;
    QList<Probe> probes;
    QString program;
    QStringList arguments;
};

int fail(const QString &message)
{
    std::fprintf(stderr, "snapshot_check: %s\n", qPrintable(message));
    return 1;
}

std::optional<Check> parse(const QStringList &args, QString *error)
{
    Check check;
    qsizetype i = 1;
    for (; i < args.size() && args.at(i) != u"--"; ++i) {
        const QString name = args.at(i);
        if (i + 1 >= args.size()) {
            *error = name + u" needs a value"_qs;
            return std::nullopt;
        }
        const QString value = args.at(++i);
        bool ok = true;
        if (name == u"--status") {
            check.status = value.toInt(&ok);
        } else if (name == u"--running") {
            check.running = value.toInt(&ok);
        } else if (name == u"--size") {
            const QStringList sides = value.split(u'x');
            ok = sides.size() == 2;
            if (ok)
                check.size = QSize(sides.at(0).toInt(&ok), sides.at(1).toInt());
        } else if (name == u"--probe") {
            const QStringList parts = value.split(u',');
            ok = parts.size() == 3;
            if (ok)
                check.probes.append({QPoint(parts.at(0).toInt(&ok), parts.at(1).toInt()), parts.at(2)});
        } else {
            ok = false;
        }
        if (!ok) {
            *error = u"cannot read "_qs + name + u' ' + value;
            return std::nullopt;
        }
    }
    if (i + 1 >= args.size()) {
        *error = u"no program after --"_qs;
        return std::nullopt;
    }
    check.program = args.at(i + 1);
    check.arguments = args.mid(i + 2);
    return check;
}

std::optional<QColor> paletteColour(const Palette &palette, const QString &name)
{
    if (name.startsWith(u'#')) {
        const QStringList pair = name.split(u'/');
        const QColor colour(pair.size() == 2 ? pair.at(palette.isDark ? 1 : 0) : QString());
        return colour.isValid() ? std::optional(colour) : std::nullopt;
    }
    const QMetaObject &meta = Palette::staticMetaObject;
    const int index = meta.indexOfProperty(name.toLatin1().constData());
    if (index < 0)
        return std::nullopt;
    const QVariant value = meta.property(index).readOnGadget(&palette);
    if (value.metaType() != QMetaType::fromType<QColor>())
        return std::nullopt;
    return value.value<QColor>();
}

// More than one colour: a picture of a single fill shows nothing of the interface.
bool blank(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // The palette needs no window; the checker itself never draws.
    QCoreApplication app(argc, argv);
    QString error;
    const std::optional<Check> parsed = parse(app.arguments(), &error);
    if (!parsed)
        return fail(error);
    const Check &check = *parsed;

    // A private working folder: a relative picture path lands there, and nothing else should.
    QTemporaryDir work;
    if (!work.isValid())
        return fail(u"no temporary folder"_qs);
    const qsizetype at = check.arguments.indexOf(u"--snapshot"_qs);
    const QString path = at >= 0 && at + 1 < check.arguments.size()
        ? QDir(work.path()).absoluteFilePath(check.arguments.at(at + 1))
        : QString();
    if (!path.isEmpty())
        QFile::remove(path);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    environment.remove(u"QT_QUICK_BACKEND"_qs);
    environment.insert(u"LANG"_qs, u"C.UTF-8"_qs);
    environment.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_qs, u"--no-sandbox"_qs);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(work.path());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(check.program, check.arguments);
    if (!process.waitForStarted())
        return fail(u"could not start "_qs + check.program);

    if (check.running) {
        const bool ended = process.waitForFinished(*check.running * 1000);
        if (ended)
            return fail(u"the program ended with status %1; it should still be running"_qs.arg(process.exitCode()));
        process.kill();
        process.waitForFinished();
        const QStringList left = QDir(work.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        if (!left.isEmpty())
            return fail(u"the program wrote "_qs + left.join(u", "));
        std::printf("still running after %d s, nothing written\n", *check.running);
        return 0;
    }

    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
        return fail(u"the program crashed"_qs);
    if (process.exitCode() != check.status)
        return fail(u"exit status %1, expected %2"_qs.arg(process.exitCode()).arg(check.status));
    if (check.status != 0) {
        if (!path.isEmpty() && QFileInfo::exists(path))
            return fail(u"a picture was written with status %1"_qs.arg(check.status));
        std::printf("status %d, no picture\n", check.status);
        return 0;
    }

    QImageReader reader(path);
    if (reader.format() != "png")
        return fail(path + u" is not a PNG"_qs);
    const QImage image = reader.read();
    if (image.isNull())
        return fail(u"cannot read "_qs + path + u": "_qs + reader.errorString());
    if (image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        return fail(u"the picture is not tagged sRGB"_qs);
    if (image.size() != check.size)
        return fail(u"picture %1x%2, expected %3x%4"_qs.arg(image.width())
                        .arg(image.height())
                        .arg(check.size.width())
                        .arg(check.size.height()));
    if (blank(image))
        return fail(u"the picture is one flat colour"_qs);

    const Palette &palette = check.arguments.contains(u"--dark"_qs) ? Palette::dark() : Palette::light();
    int failed = 0;
    for (const Probe &probe : check.probes) {
        const std::optional<QColor> expected = paletteColour(palette, probe.colour);
        if (!expected)
            return fail(u"no palette colour or light/dark pair "_qs + probe.colour);
        if (!image.rect().contains(probe.at))
            return fail(u"probe %1,%2 lies outside the picture"_qs.arg(probe.at.x()).arg(probe.at.y()));
        const QColor actual = image.pixelColor(probe.at);
        if (actual.rgba() != expected->rgba()) {
            ++failed;
            std::fprintf(stderr, "snapshot_check: at %d,%d %s is %s, expected %s\n", probe.at.x(), probe.at.y(),
                         qPrintable(probe.colour), qPrintable(actual.name(QColor::HexArgb)),
                         qPrintable(expected->name(QColor::HexArgb)));
        }
    }
    if (failed)
        return 1;
    std::printf("%dx%d sRGB PNG, %lld probes matched\n", image.width(), image.height(),
                static_cast<long long>(check.probes.size()));
    return 0;
}
