// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// The fifteen-minute countdown and the caption of the minimised window.
#include "tavola.h"

void Tavola::StartClock()
{
    controls.setTimerEnabled(true);
    clockHours = 0;
    clockMinutes = 15;
    clockSeconds = 0.0f;
    ticksLeft = 900;
    setCaption(LabelName::lblconto, clockText());
}

// The clock ends the game on the tick after it reads zero, so "00:00:00"
// stays on screen for one whole second.
void Tavola::Timer1_Timer()
{
    if (caption(LabelName::lblconto) == QLatin1String("00:00:00"))
        EndGame();
    if (clockSeconds == 0.0f && clockMinutes > 0) {
        clockMinutes -= 1;
        clockSeconds = 60.0f;
    }
    clockSeconds = Single(checkedFloat(clockSeconds - 1.0));
    ticksLeft -= 1;
    setCaption(LabelName::lblconto, clockText());
    if (clockMinutes == 1 && clockSeconds == 0.0f)
        controls.announce(QStringLiteral("Attenzione, manca un minuto. ") + spokenCounters());
}

QString Tavola::clockText() const
{
    const QString pattern = QStringLiteral("00");
    return formatNumber(clockHours, pattern) + u':' + formatNumber(clockMinutes, pattern) + u':'
            + formatNumber(clockSeconds, pattern);
}

void Tavola::Form_Resize()
{
    if (controls.windowState() == WindowState::Minimized)
        ShowMinutesInCaption();
    else
        controls.setTitle(QString::fromUtf16(applicationTitle));
}

void Tavola::ShowMinutesInCaption()
{
    controls.setTitle(formatNumber(clockMinutes, QString()));
}
