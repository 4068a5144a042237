/*
 * Turns SVG path data into a QPainterPath in two stages. tokenize() splits the UTF-8 bytes into
 * command letters and numbers. parse() walks those tokens with a Cursor, keeping the current
 * point, the subpath start and the last control point between commands. arcTo() turns arcs into
 * cubic Bézier segments. Unreadable input never stops parsing: stray bytes are skipped, unparsable
 * numbers are dropped and a command short of numbers is abandoned, so the result holds whatever
 * could be read.
 */
#include "SVGPath.h"

#include <QLocale>

#include <cctype>
#include <cmath>
#include <optional>

namespace SVGPath {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// number := sign? digits? ("." digits)? (("e"|"E") sign? digits)?  ends at the first byte that does not fit
qsizetype scanNumber(const QByteArray &d, qsizetype i)
{
    // The scan only moves forward from i and returns the first index past the number; for "1e-3x"
    // starting at 0 it stops just before the x.
    const qsizetype n = d.size();
    if (i < n && (d[i] == '+' || d[i] == '-'))
        ++i;
    while (i < n && isDigit(d[i]))
        ++i;
    if (i < n && d[i] == '.') {
        ++i;
        while (i < n && isDigit(d[i]))
            ++i;
    }
    if (i < n && (d[i] == 'e' || d[i] == 'E')) {
        ++i;
        if (i < n && (d[i] == '+' || d[i] == '-'))
            ++i;
        while (i < n && isDigit(d[i]))
            ++i;
    }
    return i;
}

// Walks the tokens: numbers are taken one by one; a missing number abandons the command.
class Cursor {
public:
    explicit Cursor(const QList<Token> &tokens) : m_tokens(tokens) {}
    bool atEnd() const { return m_i >= m_tokens.size(); }
    // peek() has no bounds check, so callers test atEnd() first.
    const Token &peek() const { return m_tokens[m_i]; }
    void skip() { ++m_i; }
    // The next number, or nothing (the token in the way is then skipped too).
    std::optional<double> number()
    {
        if (atEnd())
            return std::nullopt;
        // The index advances before the check, so a command letter met where a number was expected
        // is consumed. In "M 1 L 2 3" the L is lost, and 2 3 are read as a second move.
        const Token &t = m_tokens[m_i++];
        if (t.command)
            return std::nullopt;
        return t.number;
    }
    template <size_t N>
    std::optional<std::array<double, N>> numbers()
    {
        // Numbers are read one at a time, so a failure part-way leaves the earlier ones consumed
        // and their values discarded.
        std::array<double, N> values{};
        for (double &v : values) {
            const auto next = number();
            if (!next)
                return std::nullopt;
            v = *next;
        }
        return values;
    }

private:
    // The cursor holds a reference, so the token list must outlive it; parse() keeps the list in a
    // local for the whole walk.
    const QList<Token> &m_tokens;
    qsizetype m_i = 0;
};

// Endpoint-to-centre conversion of the SVG implementation notes, drawn as one cubic per quarter
// turn or less.
void arcTo(QPainterPath &path, QPointF p1, double rx, double ry, double angle, bool large, bool sweep, QPointF p2)
{
    // The signs of the radii are ignored. A zero radius or a zero-length arc becomes a straight
    // line to p2.
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0 || p1 == p2) {
        path.lineTo(p2);
        return;
    }
    const double phi = angle * M_PI / 180.0;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double dx = (p1.x() - p2.x()) / 2, dy = (p1.y() - p2.y()) / 2;
    // The half-difference of the endpoints is rotated into the ellipse's own axes, which gives
    // (x1, y1).
    const double x1 = cosPhi * dx + sinPhi * dy;
    const double y1 = -sinPhi * dx + cosPhi * dy;
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    // A lambda above 1 means the radii are too small to reach both endpoints. Scaling both by
    // sqrt(lambda) makes the ellipse just fit, and num then comes out near zero; the max() against
    // 0 keeps rounding from taking the root of a negative.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double c = std::sqrt(std::max(0.0, num / den));
    // The two flags pick one of the two possible centres: when large equals sweep, the centre on
    // the negative side is used.
    if (large == sweep)
        c = -c;
    const double cxp = c * rx * y1 / ry, cyp = -c * ry * x1 / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (p1.x() + p2.x()) / 2;
    const double cy = sinPhi * cxp + cosPhi * cyp + (p1.y() + p2.y()) / 2;
    const double ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry;
    const double vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
    // theta1 is the start angle, and delta is the signed angle from the start vector to the end
    // vector in unit-circle space.
    const double theta1 = std::atan2(uy, ux);
    double delta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    // A full turn is added or removed so that delta's sign follows the sweep flag: negative when
    // sweep is false, positive when it is true.
    if (!sweep && delta > 0)
        delta -= 2 * M_PI;
    else if (sweep && delta < 0)
        delta += 2 * M_PI;
    // There is one segment per quarter turn or part of one. The small epsilon keeps an exact
    // quarter turn, whose quotient may come out a hair above 1, at one segment instead of two. A
    // zero sweep gives n = 0 and adds nothing.
    const int n = int(std::ceil(std::abs(delta) / (M_PI / 2) - 1e-9));
    if (n <= 0)
        return;
    const double step = delta / n;
    // This is the handle length for a cubic that approximates an arc of angle step. For a quarter
    // turn, k = 4/3 · tan(π/8) ≈ 0.552, applied along the tangent given by derivative().
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    const auto point = [&](double t) {
        const double ex = rx * std::cos(t), ey = ry * std::sin(t);
        return QPointF(cx + cosPhi * ex - sinPhi * ey, cy + sinPhi * ex + cosPhi * ey);
    };
    const auto derivative = [&](double t) {
        const double ex = -rx * std::sin(t), ey = ry * std::cos(t);
        return QPointF(cosPhi * ex - sinPhi * ey, sinPhi * ex + cosPhi * ey);
    };
    double t = theta1;
    for (int i = 0; i < n; ++i) {
        const double t2 = t + step;
        // The last segment ends exactly at p2 instead of the computed point, so rounding cannot
        // leave a gap before the next command.
        path.cubicTo(point(t) + k * derivative(t), point(t2) - k * derivative(t2), i == n - 1 ? p2 : point(t2));
        t = t2;
    }
}

} // namespace

QList<Token> tokenize(const QByteArray &d)
{
    QList<Token> tokens;
    const qsizetype n = d.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = d[i];
        // Letters become commands, except e and E, which belong only inside numbers. Any other
        // byte, such as a comma or a space, is skipped by the last branch.
        if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') {
            tokens.append({c, 0});
            ++i;
        } else if (c == '+' || c == '-' || c == '.' || isDigit(c)) {
            const qsizetype end = scanNumber(d, i);
            bool ok = false;
            // The C locale fixes the decimal point as '.' whatever the user's locale. A fragment
            // that does not convert, such as a lone sign, adds no token.
            const double value = QLocale::c().toDouble(QLatin1StringView(d.constData() + i, end - i), &ok);
            if (ok)
                tokens.append({0, value});
            // The max() guarantees that the loop advances even if the scan consumed nothing.
            i = std::max(end, i + 1);
        } else {
            ++i;
        }
    }
    return tokens;
}

QPainterPath parse(const QString &d)
{
    QPainterPath path;
    const QList<Token> tokens = tokenize(d.toUtf8());
    Cursor in(tokens);
    QPointF current, start;
    std::optional<QPointF> cubicControl, quadControl;
    // Starting as M means numbers before any command letter are read as a move.
    char command = 'M';
    while (!in.atEnd()) {
        if (in.peek().command) {
            // The command is remembered, so numbers that follow repeat it without a new letter.
            command = in.peek().command;
            in.skip();
        }
        const bool relative = std::islower(static_cast<unsigned char>(command));
        // Relative commands are offset from the current point. H and V use only one coordinate and
        // apply the offset themselves.
        const QPointF base = relative ? current : QPointF();
        const char action = char(std::toupper(static_cast<unsigned char>(command)));
        // These are reset every round and copied to the saved controls at the bottom. So S and T
        // reflect a control only when the command just before was C/S or Q/T; otherwise they use
        // the current point.
        std::optional<QPointF> nextCubic, nextQuad;
        switch (action) {
        case 'M': {
            const auto v = in.numbers<2>();
            // A short command is dropped with continue, which also skips the control-point update
            // at the bottom of the loop.
            if (!v)
                continue;
            current = start = base + QPointF((*v)[0], (*v)[1]);
            path.moveTo(current);
            // Extra pairs after a move are lines, and they are relative if the move was.
            command = relative ? 'l' : 'L';
            break;
        }
        case 'L': {
            const auto v = in.numbers<2>();
            if (!v)
                continue;
            current = base + QPointF((*v)[0], (*v)[1]);
            path.lineTo(current);
            break;
        }
        case 'H': {
            const auto v = in.numbers<1>();
            if (!v)
                continue;
            current = QPointF(relative ? current.x() + (*v)[0] : (*v)[0], current.y());
            path.lineTo(current);
            break;
        }
        case 'V': {
            const auto v = in.numbers<1>();
            if (!v)
                continue;
            current = QPointF(current.x(), relative ? current.y() + (*v)[0] : (*v)[0]);
            path.lineTo(current);
            break;
        }
        case 'C': {
            const auto v = in.numbers<6>();
            if (!v)
                continue;
            const QPointF c2 = base + QPointF((*v)[2], (*v)[3]);
            current = base + QPointF((*v)[4], (*v)[5]);
            path.cubicTo(base + QPointF((*v)[0], (*v)[1]), c2, current);
            nextCubic = c2;
            break;
        }
        case 'S': {
            const auto v = in.numbers<4>();
            if (!v)
                continue;
            // The first control mirrors the previous second control about the current point: with
            // current (10, 10) and previous control (8, 6) it is (12, 14).
            const QPointF c1 = cubicControl ? 2 * current - *cubicControl : current;
            const QPointF c2 = base + QPointF((*v)[0], (*v)[1]);
            current = base + QPointF((*v)[2], (*v)[3]);
            path.cubicTo(c1, c2, current);
            nextCubic = c2;
            break;
        }
        case 'Q': {
            const auto v = in.numbers<4>();
            if (!v)
                continue;
            const QPointF c = base + QPointF((*v)[0], (*v)[1]);
            current = base + QPointF((*v)[2], (*v)[3]);
            path.quadTo(c, current);
            nextQuad = c;
            break;
        }
        case 'T': {
            const auto v = in.numbers<2>();
            if (!v)
                continue;
            const QPointF c = quadControl ? 2 * current - *quadControl : current;
            current = base + QPointF((*v)[0], (*v)[1]);
            path.quadTo(c, current);
            nextQuad = c;
            break;
        }
        case 'A': {
            const auto v = in.numbers<7>();
            if (!v)
                continue;
            const QPointF end = base + QPointF((*v)[5], (*v)[6]);
            // Nonzero flags count as set. The given endpoint, not the arc's computed end, becomes
            // the current point.
            arcTo(path, current, (*v)[0], (*v)[1], (*v)[2], (*v)[3] != 0, (*v)[4] != 0, end);
            current = end;
            break;
        }
        case 'Z':
            path.closeSubpath();
            // Closing returns the current point to the subpath start, so relative commands after Z
            // measure from there.
            current = start;
            // A number straight after Z has no meaning: skip it rather than repeat the close.
            if (!in.atEnd() && !in.peek().command)
                in.skip();
            break;
        default:
            // Under an unknown letter, tokens are skipped one per round until the next command
            // letter, so the loop keeps moving.
            if (!in.atEnd())
                in.skip();
            break;
        }
        cubicControl = nextCubic;
        quadControl = nextQuad;
    }
    return path;
}

} // namespace SVGPath
