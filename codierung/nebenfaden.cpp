#include "codierung/nebenfaden.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// So viele Blöcke dürfen unterwegs sein: genug, dass keiner der beiden auf
// den anderen wartet, wenn ein Block einmal länger dauert; der Speicher
// bleibt wenige Blöcke groß.
constexpr std::size_t Tiefe = 4;

struct TBlock {
    std::string text;
    bool ende = false;
};

// Die Warteschlange zwischen den Fäden. Der Erzeuger gibt jeden Block ganz
// ab; das Liegenlassen für das Ziel erledigt der Aufrufer.
class TUebergabe final : public intern::TStufe {
  public:
    // Im Faden des Erzeugers. Nach einem Abbruch (der Aufrufer ist an einem
    // Fehler gescheitert) nimmt sie alles und verwirft es: Der Erzeuger läuft
    // ohne Warten zu Ende, ohne eigenen Weg dafür.
    std::size_t Nehmen(std::string_view puffer, bool ende) override {
        TBlock block{Frei(), ende};
        block.text.assign(puffer);
        {
            std::unique_lock sperre(m_);
            platz_.wait(sperre, [this] { return abbruch_ || unterwegs_.size() < Tiefe; });
            if (abbruch_) return puffer.size();
            unterwegs_.push_back(std::move(block));
        }
        da_.notify_one();
        return puffer.size();
    }
    void Beendet(std::exception_ptr fehler) {
        {
            std::lock_guard sperre(m_);
            beendet_ = true;
            fehler_ = std::move(fehler);
        }
        da_.notify_one();
    }

    // Im Aufrufer. false, wenn der Erzeuger ohne letzten Block aufgehört hat.
    bool Holen(TBlock& block) {
        {
            std::unique_lock sperre(m_);
            da_.wait(sperre, [this] { return beendet_ || !unterwegs_.empty(); });
            if (unterwegs_.empty()) return false;
            block = std::move(unterwegs_.front());
            unterwegs_.pop_front();
        }
        platz_.notify_one();
        return true;
    }
    // Ein gelesener Puffer geht zurück, damit nicht jeder Block neuen Speicher holt.
    void Zurueck(std::string&& text) {
        text.clear();
        std::lock_guard sperre(m_);
        if (frei_.size() < Tiefe) frei_.push_back(std::move(text));
    }
    void Abbrechen() {
        {
            std::lock_guard sperre(m_);
            abbruch_ = true;
        }
        platz_.notify_all();
    }
    std::exception_ptr Fehler() {
        std::lock_guard sperre(m_);
        return fehler_;
    }

  private:
    std::string Frei() {
        std::lock_guard sperre(m_);
        if (frei_.empty()) return {};
        std::string text = std::move(frei_.back());
        frei_.pop_back();
        return text;
    }

    std::mutex m_;
    std::condition_variable platz_; // für den Erzeuger
    std::condition_variable da_;    // für den Aufrufer
    std::deque<TBlock> unterwegs_;
    std::vector<std::string> frei_;
    bool abbruch_ = false;
    bool beendet_ = false;
    std::exception_ptr fehler_;
};

// Gibt die Blöcke an ziel, bis der letzte genommen ist; was ziel liegen
// lässt, steht beim nächsten Mal vor dem neuen Block. false, wenn der
// Erzeuger vorher aufgehört hat.
bool BloeckeGeben(TUebergabe& uebergabe, intern::TStufe& ziel) {
    std::string rest;
    TBlock block;
    while (uebergabe.Holen(block)) {
        if (rest.empty())
            rest.swap(block.text);
        else
            rest.append(block.text);
        uebergabe.Zurueck(std::move(block.text));
        const std::size_t erledigt = std::min(rest.size(), ziel.Nehmen(rest, block.ende));
        if (block.ende) return true;
        rest.erase(0, erledigt);
    }
    return false;
}

} // namespace

void intern::NebenlaeufigWeitergeben(const std::function<void(TStufe&)>& erzeuger, TStufe& ziel) {
    if (std::thread::hardware_concurrency() < 2) {
        erzeuger(ziel);
        return;
    }
    TUebergabe uebergabe;
    std::thread faden;
    try {
        faden = std::thread([&erzeuger, &uebergabe] {
            std::exception_ptr fehler;
            try {
                erzeuger(uebergabe);
            } catch (...) {
                fehler = std::current_exception();
            }
            uebergabe.Beendet(std::move(fehler));
        });
    } catch (const std::system_error&) {
        erzeuger(ziel);
        return;
    }
    // Auch wenn ziel wirft: der Erzeuger hält an, bevor sein Faden und die
    // Übergabe verschwinden.
    struct TWarten {
        TUebergabe& uebergabe;
        std::thread& faden;
        ~TWarten() {
            uebergabe.Abbrechen();
            faden.join();
        }
    };
    bool vollstaendig;
    {
        TWarten warten{uebergabe, faden};
        vollstaendig = BloeckeGeben(uebergabe, ziel);
    }
    if (const std::exception_ptr fehler = uebergabe.Fehler()) std::rethrow_exception(fehler);
    // Ein Ergebnis ohne Ende darf nicht als fertig durchgehen.
    if (!vollstaendig) throw std::logic_error("Erzeuger endete ohne letzten Block");
}
