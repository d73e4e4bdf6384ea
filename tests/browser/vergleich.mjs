// Browsertest: jede Testseite wird in jedem Modus mit seitenmantel-cli umgewandelt, Original und
// Ergebnis werden in Chromium geladen, und verglichen wird, was ein Besucher sieht: Text,
// Link- und Bildziele, Bildschirmfoto, dazu Dokumentmodus und Skriptfehler.
// Aufruf: node vergleich.mjs PFAD/ZU/seitenmantel-cli [--ergebnisse VERZEICHNIS] [--nur TEIL]
//
// seiten/erwartungen.json nennt jede Testseite. Wo ein Modus nach seinen eigenen Regeln
// ändert, was zu sehen ist, steht dort eine Abweichung: die Modi, ein Grund, Textersetzungen
// [vorher, nachher] auf dem normalisierten Text des Originals, die Zahl der Skriptfehler und
// "bild": "verschieden". Geprüft wird dann genau diese Abweichung; jede andere schlägt fehl.
// "kopfzeilen" schickt der Server mit der Seite (eine Content Security Policy), "schalter" bekommt
// seitenmantel-cli in jedem Modus dazu (die Nonce dieser Policy). "abgelehnt" nennt Modi, in denen
// die Umwandlung die Seite unter ihrer Policy unbrauchbar machte: Dort muss seitenmantel-cli sie
// mit einer Meldung abweisen, und es gibt nichts zu vergleichen. Meldet Chromium für das
// Original oder eine Umwandlung eine verletzte Content Security Policy, schlägt der Test fehl.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  BILD_SCHWELLE, MODI, alleAufnehmen, bildAbweichung, browserStarten, ersteAbweichung, serverStarten,
  sichtbarerText, umwandeln, zielAbweichung,
} from './browser.mjs';
import { ERZEUGTE_SEITEN } from './erzeugen.mjs';

const HIER = path.dirname(fileURLToPath(import.meta.url));
const SEITEN = path.join(HIER, 'seiten');

// Der Server liefert nur aus diesen Verzeichnissen der Arbeitskopie.
const VERZEICHNISSE = ['original', ...MODI.map((m) => m.name)];

function argumente(argv) {
  const a = { cli: null, ergebnisse: path.resolve('ergebnisse'), nur: null };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--ergebnisse') a.ergebnisse = path.resolve(argv[++i]);
    else if (argv[i] === '--nur') a.nur = argv[++i];
    else a.cli = argv[i];
  }
  if (!a.cli) {
    console.error('Aufruf: node vergleich.mjs PFAD/ZU/seitenmantel-cli [--ergebnisse VERZ] [--nur TEIL]');
    process.exit(2);
  }
  return a;
}

// Die Tabelle der Testseiten mit den erklärten Abweichungen je Modus; Tippfehler darin sollen
// nicht still zu "keine Abweichung" werden.
function erwartungenLaden(fehler) {
  const tabelle = JSON.parse(fs.readFileSync(path.join(SEITEN, 'erwartungen.json'), 'utf8')).seiten;
  const modusNamen = new Set(MODI.map((m) => m.name));
  const dateien = fs.readdirSync(SEITEN).filter((d) => d.endsWith('.html'));
  for (const d of dateien) if (!tabelle[d]) fehler.push(`${d}: fehlt in erwartungen.json`);
  for (const [name, eintrag] of Object.entries(tabelle)) {
    if (!dateien.includes(name) && !ERZEUGTE_SEITEN[name]) fehler.push(`${name}: keine solche Testseite`);
    for (const ab of [...(eintrag.abweichungen || []), ...(eintrag.abgelehnt || [])]) {
      for (const m of ab.modi) if (!modusNamen.has(m)) fehler.push(`${name}: unbekannter Modus ${m}`);
      if (!ab.grund) fehler.push(`${name}: Abweichung ohne Grund`);
      if (ab.bild && ab.bild !== 'verschieden') fehler.push(`${name}: bild muss "verschieden" sein`);
    }
  }
  return tabelle;
}

function erwartungFuer(eintrag, modus) {
  const e = { ersetzen: [], bild: 'gleich', skriptfehler: 0, gruende: [] };
  for (const ab of eintrag.abweichungen || []) {
    if (!ab.modi.includes(modus)) continue;
    e.ersetzen.push(...(ab.text || []));
    if (ab.bild) e.bild = ab.bild;
    e.skriptfehler += ab.skriptfehler || 0;
    e.gruende.push(ab.grund);
  }
  return e;
}

async function main() {
  const arg = argumente(process.argv.slice(2));
  const beginn = Date.now();
  const fehlschlaege = [];
  const tabelle = erwartungenLaden(fehlschlaege);
  const namen = Object.keys(tabelle).filter((n) => !arg.nur || n.includes(arg.nur));
  const wurzel = fs.mkdtempSync(path.join(os.tmpdir(), 'seitenmantel-browser-'));
  const profil = fs.mkdtempSync(path.join(os.tmpdir(), 'seitenmantel-profil-'));
  fs.rmSync(arg.ergebnisse, { recursive: true, force: true });
  fs.mkdirSync(arg.ergebnisse, { recursive: true });

  // Originale ablegen und in jedem Modus umwandeln.
  const auftraege = [];
  const abgewiesen = [];
  for (const verzeichnis of VERZEICHNISSE) fs.mkdirSync(path.join(wurzel, verzeichnis));
  for (const name of namen) {
    const original = ERZEUGTE_SEITEN[name] ? ERZEUGTE_SEITEN[name]() : fs.readFileSync(path.join(SEITEN, name));
    fs.writeFileSync(path.join(wurzel, 'original', name), original);
    auftraege.push({ name, verzeichnis: 'original' });
    for (const modus of MODI) {
      const r = umwandeln(arg.cli, original, [...modus.schalter, ...(tabelle[name].schalter || [])]);
      const abgelehnt = (tabelle[name].abgelehnt || []).find((a) => a.modi.includes(modus.name));
      if (abgelehnt) {
        if (r.fehler?.includes('bleibt unverändert')) {
          abgewiesen.push(`ok     ${name} [${modus.name}]: abgewiesen (erklärt: ${abgelehnt.grund})`);
        } else {
          fehlschlaege.push(`${name} [${modus.name}]: erwartet abgewiesen (${abgelehnt.grund}), ` +
            `erhalten ${r.fehler || 'ein Ergebnis'}`);
        }
        continue;
      }
      if (r.fehler) {
        fehlschlaege.push(`${name} [${modus.name}]: Umwandlung fehlgeschlagen: ${r.fehler}`);
        continue;
      }
      fs.writeFileSync(path.join(wurzel, modus.name, name), r.ausgabe);
      auftraege.push({ name, verzeichnis: modus.name });
    }
  }

  const serverMeldungen = [];
  const server = await serverStarten({
    wurzel, verzeichnisse: VERZEICHNISSE, nebenDateien: SEITEN, meldungen: serverMeldungen,
    kopfzeilen: (datei) => tabelle[datei]?.kopfzeilen || {},
  });
  const basis = `http://127.0.0.1:${server.address().port}`;
  const { kontext, nachAussen } = await browserStarten(profil);
  const aufnahmen = await alleAufnehmen(kontext, basis, auftraege, { mitBild: true, fehlschlaege });
  await kontext.close();
  server.close();

  const zaehler = { vergleiche: 0, textGleich: 0, textErklaert: 0, bildGleich: 0, bildErklaert: 0, quirks: 0, zeichensatz: 0, skriptfehler: 0, richtlinie: 0 };
  const zeilen = [];
  for (const name of namen) {
    const orig = aufnahmen.get(`original/${name}`);
    if (!orig) continue;
    if (orig.skriptfehler.length) fehlschlaege.push(`${name}: schon das Original hat Skriptfehler: ${orig.skriptfehler.join('; ')}`);
    if (orig.richtlinie.length) fehlschlaege.push(`${name}: schon das Original verletzt seine Content Security Policy: ${orig.richtlinie.join('; ')}`);
    const origText = sichtbarerText(orig);
    fs.writeFileSync(path.join(arg.ergebnisse, `${name}.original.txt`), origText);
    for (const modus of MODI) {
      const umg = aufnahmen.get(`${modus.name}/${name}`);
      if (!umg) continue;
      zaehler.vergleiche++;
      const e = erwartungFuer(tabelle[name], modus.name);
      const probleme = [];

      let erwartet = origText;
      for (const [alt, neu] of e.ersetzen) {
        if (!erwartet.includes(alt)) probleme.push(`erklärte Abweichung passt nicht zum Original: ${JSON.stringify(alt)}`);
        erwartet = erwartet.split(alt).join(neu);
      }
      const text = sichtbarerText(umg);
      if (text === origText) zaehler.textGleich++;
      if (text !== erwartet) probleme.push(`Text ${ersteAbweichung(erwartet, text)}`);
      else if (e.ersetzen.length) zaehler.textErklaert++;

      const ziele = zielAbweichung(orig.ziele, umg.ziele);
      if (ziele) probleme.push(ziele);
      if (umg.modus !== orig.modus) {
        zaehler.quirks++;
        probleme.push(`Dokumentmodus ${orig.modus} -> ${umg.modus}`);
      }
      // Der Zeichensatz des Dokuments bestimmt, wie Links mit Umlauten und Formulareingaben
      // beim Absenden codiert werden; sichtbar gleicher Text genügt dafür nicht.
      if (umg.zeichensatz !== orig.zeichensatz) {
        zaehler.zeichensatz++;
        probleme.push(`Zeichensatz des Dokuments ${orig.zeichensatz} -> ${umg.zeichensatz}`);
      }
      if (umg.skriptfehler.length) zaehler.skriptfehler++;
      if (umg.skriptfehler.length !== e.skriptfehler) {
        probleme.push(`${umg.skriptfehler.length} Skriptfehler statt ${e.skriptfehler}: ${umg.skriptfehler.join('; ')}`);
      }

      if (umg.richtlinie.length) {
        zaehler.richtlinie++;
        probleme.push(`Content Security Policy verletzt: ${umg.richtlinie.join('; ')}`);
      }

      const anteil = bildAbweichung(orig.bild, umg.bild);
      const gleich = anteil <= BILD_SCHWELLE;
      if (gleich) zaehler.bildGleich++;
      if (!gleich && e.bild === 'verschieden') zaehler.bildErklaert++;
      if (gleich !== (e.bild === 'gleich')) {
        probleme.push(`Bild: ${(anteil * 100).toFixed(3)} % der Bildpunkte abweichend, erwartet ${e.bild}`);
      }

      const kopf = `${name} [${modus.name}]`;
      const info = `${orig.modus}->${umg.modus}, ${orig.zeichensatz}->${umg.zeichensatz}, Bild ${(anteil * 100).toFixed(3)} %`;
      if (probleme.length) {
        for (const p of probleme) fehlschlaege.push(`${kopf}: ${p}`);
        const stamm = path.join(arg.ergebnisse, `${name}.${modus.name}`);
        fs.writeFileSync(`${stamm}.txt`, text);
        fs.writeFileSync(`${stamm}.png`, umg.bild);
        fs.writeFileSync(path.join(arg.ergebnisse, `${name}.original.png`), orig.bild);
        fs.copyFileSync(path.join(wurzel, modus.name, name), `${stamm}.umgewandelt.html`);
        zeilen.push(`FEHLER ${kopf}: ${info}`);
      } else {
        zeilen.push(`ok     ${kopf}: ${info}${e.gruende.length ? ' (erklärt: ' + e.gruende.join('; ') + ')' : ''}`);
      }
    }
  }
  for (const m of serverMeldungen) fehlschlaege.push(`Server: ${m}`);
  for (const u of nachAussen) fehlschlaege.push(`Anfrage nach außen blockiert: ${u}`);
  fs.rmSync(wurzel, { recursive: true, force: true });
  fs.rmSync(profil, { recursive: true, force: true });

  const bericht = [[...zeilen, ...abgewiesen].join('\n')];
  if (fehlschlaege.length) bericht.push('\nFehlgeschlagen:\n  ' + fehlschlaege.join('\n  '));
  bericht.push(`\nLaufzeit ${((Date.now() - beginn) / 1000).toFixed(1)} s, Einzelheiten in ${arg.ergebnisse}`);
  bericht.push(`Browser: ${zaehler.vergleiche} Vergleiche, Text gleich ${zaehler.textGleich}` +
    ` (erklärt abweichend ${zaehler.textErklaert}), Bild gleich ${zaehler.bildGleich}` +
    ` (erklärt abweichend ${zaehler.bildErklaert}), Quirks-Modus geändert ${zaehler.quirks},` +
    ` Zeichensatz geändert ${zaehler.zeichensatz},` +
    ` mit Skriptfehlern ${zaehler.skriptfehler}, mit verletzter Content Security Policy` +
    ` ${zaehler.richtlinie}, Fehlschläge ${fehlschlaege.length}`);
  // ctest zeigt die Ausgabe nur bei Fehlschlag; der Bericht bleibt auch nach einem grünen Lauf.
  fs.writeFileSync(path.join(arg.ergebnisse, 'bericht.txt'), bericht.join('\n') + '\n');
  console.log(bericht.join('\n'));
  if (fehlschlaege.length) process.exitCode = 1;
}

main().catch((f) => {
  console.error(f);
  process.exit(1);
});
