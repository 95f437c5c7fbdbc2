/*
 * Turns the text of a weight script into segments, then tells what the scale shows at a given
 * moment. parse() checks the whole text before it replaces the stored segments and their total
 * length, so a failed parse leaves the earlier script in force. sample() changes neither: it wraps
 * the elapsed time by that total and takes the reading from the segment it lands in. Before a
 * first successful parse it returns a stable zero.
 */
#include "WeightScript.h"

#include <QRandomGenerator>
#include <QStringList>

#include <cmath>

bool WeightScript::parse(const QString &text, QString *error)
{
    QList<Segment> segments;
    double total = 0;
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &rawPart : parts) {
        QString part = rawPart.trimmed();
        Segment seg;
        const qsizetype at = part.indexOf(QLatin1Char('@'));
        if (at >= 0) {
            bool ok = false;
            seg.seconds = part.mid(at + 1).toDouble(&ok);
            if (!ok || seg.seconds <= 0) {
                if (error)
                    *error = QStringLiteral("bad duration in '%1'").arg(part);
                return false;
            }
            part = part.left(at);
        }
        const QStringList f = part.split(QLatin1Char(':'));
        const QString kind = f.value(0).toLower();
        bool okA = true, okB = true;
        auto num = [&f](int i, bool *ok) { return f.value(i).toDouble(ok); };
        if (kind == QLatin1String("steady") && f.size() == 2) {
            seg.kind = Steady;
            seg.a = num(1, &okA);
        } else if (kind == QLatin1String("negative") && f.size() == 2) {
            // The sign is forced, so negative:0.04 and negative:-0.04 both give -0.04 kg.
            seg.kind = Steady;
            seg.a = -std::fabs(num(1, &okA));
        } else if (kind == QLatin1String("ramp") && f.size() == 3) {
            seg.kind = Ramp;
            seg.a = num(1, &okA);
            seg.b = num(2, &okB);
        } else if (kind == QLatin1String("unstable") && f.size() == 3) {
            seg.kind = Unstable;
            seg.a = num(1, &okA);
            seg.b = num(2, &okB);
        } else if (kind == QLatin1String("overload") && f.size() == 1) {
            seg.kind = Overload;
        } else if (kind == QLatin1String("counter") && f.size() == 1) {
            seg.kind = Counter;
        } else {
            okA = false;
        }
        if (!okA || !okB) {
            if (error)
                *error = QStringLiteral("bad segment '%1'").arg(rawPart);
            return false;
        }
        total += seg.seconds;
        segments << seg;
    }
    // Empty text or bare semicolons leave no part to loop over and end up here.
    if (segments.isEmpty()) {
        if (error)
            *error = QStringLiteral("empty weight script");
        return false;
    }
    m_segments = segments;
    m_total = total;
    return true;
}

WeightSample WeightScript::sample(double seconds, quint64 frameIndex) const
{
    WeightSample s;
    if (m_segments.isEmpty())
        return s;
    // Time before zero counts as zero. With ramp:0:10@4;steady:10@6 the total is 10 s, so 13 s
    // wraps to 3 s, inside the ramp: 10 * 3/4 = 7.5 kg.
    double t = std::fmod(std::max(0.0, seconds), m_total);
    // The last segment stands in if rounding in the subtractions below leaves t at its very end.
    const Segment *seg = &m_segments.constLast();
    for (const Segment &candidate : m_segments) {
        if (t < candidate.seconds) {
            seg = &candidate;
            break;
        }
        t -= candidate.seconds;
    }
    switch (seg->kind) {
    case Steady:
        s.kg = seg->a;
        break;
    case Ramp:
        s.kg = seg->a + (seg->b - seg->a) * std::min(1.0, t / seg->seconds);
        s.stable = false;
        break;
    case Unstable:
        // The random factor runs from -1 to just under 1, so unstable:5.2:0.02 stays within 5.18
        // and 5.22 kg.
        s.kg = seg->a + seg->b * (QRandomGenerator::global()->generateDouble() * 2 - 1);
        s.stable = false;
        break;
    case Overload:
        s.kg = 99999.999;
        s.stable = false;
        s.overload = true;
        break;
    case Counter:
        // Frame 1234 weighs 1.234 kg; after 99999.999 the count starts again at 0.
        s.kg = double(frameIndex % 100000000) / 1000.0;
        break;
    }
    return s;
}
