#pragma once

#include <QList>
#include <QString>

// The load on the simulated platform over time, as a looping list of segments:
//   steady:KG  negative:KG  ramp:FROM:TO  unstable:KG:SPREAD  overload  counter
// each optionally followed by @SECONDS (how long it lasts; default 2 s). Segments are
// separated by ';'. "counter" makes frame n weigh n grams, which lets a reader spot gaps.
struct WeightSample
{
    double kg = 0;
    bool stable = true;
    bool overload = false;
};

class WeightScript
{
public:
    bool parse(const QString &text, QString *error = nullptr);
    WeightSample sample(double seconds, quint64 frameIndex) const;
    bool isEmpty() const { return m_segments.isEmpty(); }

private:
    enum Kind { Steady, Ramp, Unstable, Overload, Counter };
    struct Segment
    {
        Kind kind = Steady;
        double a = 0;
        double b = 0;
        double seconds = 2;
    };
    QList<Segment> m_segments;
    double m_total = 0;
};
