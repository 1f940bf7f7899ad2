// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 Gli autori di Vortalmo
// Starting a game on record files of any content.
//
// Input: one byte N, then the score file (the next N bytes, or fewer when the
// input ends first), then the holder file (the rest). The game starts with
// those two files in the record directory, shows the record, and is left
// through Exit answered Yes. When bit 7 of N is set a question is posed
// first, which compares the score with the record too.
//
// Checked: nothing crashes, the labels show the files as fromAnsi reads
// them, the game ends in order (never with a run-time error box) and a
// record stored on the way out is the one the game had.
#include "fakes.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>

namespace {

// The record files hold the fuzzer's bytes from the first time the game
// asks for them.
class SeededRecordFiles : public FakeReferee
{
public:
    QByteArray score;
    QByteArray holder;

    StoredRecord readRecord() override
    {
        if (!files.contains(scorePath())) {
            files.insert(scorePath(), score);
            files.insert(holderPath(), holder);
        }
        return FakeReferee::readRecord();
    }
};

std::string boxList(const FakeServices &services)
{
    std::string list;
    for (const MessageBox &box : services.boxes)
        list += "  box " + shown(box.prompt) + "\n";
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool askFirst = data[0] & 0x80;
    const size_t scoreLength = std::min<size_t>(data[0] & 0x7F, size - 1);
    const QByteArray score(reinterpret_cast<const char *>(data + 1), qsizetype(scoreLength));
    const QByteArray holder(reinterpret_cast<const char *>(data + 1 + scoreLength), qsizetype(size - 1 - scoreLength));

    FakeControls controls;
    FakeServices services;
    SeededRecordFiles files;
    files.score = score;
    files.holder = holder;
    Tavola tavola(controls, services, files);

    const std::string context = "score file " + shown(QString::fromLatin1(score)) + ", holder file "
            + shown(QString::fromLatin1(holder)) + "\n";

    services.typedNames.enqueue(QStringLiteral("Niccolò"));
    tavola.raise(Tavola::Event::Load);
    FUZZ_CHECK(!tavola.hasEnded(), context + boxList(services));
    FUZZ_CHECK(controls.caption(LabelName::lblpunti) == fromAnsi(score),
               context + "lblpunti shows " + shown(controls.caption(LabelName::lblpunti)));
    FUZZ_CHECK(controls.caption(LabelName::lblnome) == fromAnsi(holder),
               context + "lblnome shows " + shown(controls.caption(LabelName::lblnome)));

    if (askFirst) {
        tavola.raise(Tavola::Event::Resize);
        tavola.raise(Tavola::Event::Activate);
    }
    services.answers.enqueue(Answer::Yes);
    tavola.raise(Tavola::Event::ExitClick);

    for (const MessageBox &box : services.boxes)
        FUZZ_CHECK(!box.prompt.startsWith(QLatin1String("Errore di run-time")), context + boxList(services));
    FUZZ_CHECK(tavola.hasEnded() && services.ends == 1, context + "Exit answered Yes did not end the game\n" + boxList(services));

    // A record is stored only when the game's score beats the one on disk,
    // and then as the pair (score, name) with Windows line ends.
    if (files.saves > 0) {
        FUZZ_CHECK(files.saves == 1, context + "stored more than once");
        bool scoreStored = false;
        bool holderStored = false;
        for (auto it = files.files.cbegin(); it != files.files.cend(); ++it) {
            if (it.key().endsWith(QLatin1String("/ndasmino.txt")))
                holderStored = it.value() == toAnsi(QStringLiteral("Niccolò")) + "\r\n";
            else if (it.key().endsWith(QLatin1String("/dasmino.txt")))
                scoreStored = it.value() == toAnsi(controls.caption(LabelName::lblScore)) + "\r\n";
        }
        FUZZ_CHECK(scoreStored && holderStored, context + "the stored record is not the game's");
        FUZZ_CHECK(numericValue(fromAnsi(score)) < numericValue(controls.caption(LabelName::lblScore)),
                   context + "a record was stored that does not beat the one on disk");
    }
    return 0;
}
