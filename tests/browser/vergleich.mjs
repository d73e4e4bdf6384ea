// Browsertest: jede Testseite wird in jedem Modus mit seitenmantel-cli umgewandelt, Original und
// Ergebnis werden in Chromium geladen, und verglichen wird, was ein Besucher sieht: Text,
// Link- und Bildziele, Bildschirmfoto, dazu Dokumentmodus und Skriptfehler.
// Aufruf: node vergleich.mjs PFAD/ZU/seitenmantel-cli [--ergebnisse VERZEICHNIS] [--nur TEIL]
//
// seiten/erwartungen.json nennt jede Testseite. Wo ein Modus nach seinen eigenen Regeln
// ändert, was zu sehen ist, steht dort eine Abweichung: die Modi, ein Grund, Textersetzungen
// [vorher, nachher] auf dem normalisierten Text des Originals, die Zahl der Skriptfehler und
// "bild": "verschieden". Geprüft wird dann genau diese Abweichung; jede andere schlägt fehl.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';
import { ERZEUGTE_SEITEN } from './erzeugen.mjs';

const HIER = path.dirname(fileURLToPath(import.meta.url));
const SEITEN = path.join(HIER, 'seiten');
const CHROMIUM = process.env.SEITENMANTEL_CHROMIUM || '/usr/bin/chromium';
const CHROMIUM_SCHALTER = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// Zwei Bildschirmfotos gelten als gleich, wenn höchstens dieser Anteil der Bildpunkte abweicht.
// Gleiches DOM rendert in derselben Chromium-Instanz pixelgleich; der Spielraum (160 Punkte bei
// 1000 x 800) fängt nur Kantenglättung ab, ein verschobener Absatz liegt weit darüber.
const BILD_SCHWELLE = 0.0002;
// Ein Bildpunkt weicht ab, wenn sich ein Farbkanal um mehr als diesen Wert unterscheidet.
const KANAL_TOLERANZ = 8;
const BREITE = 1000;
const HOEHE = 800;
// Sehr lange Seiten werden nur bis hierher fotografiert; ihr Text wird trotzdem ganz verglichen.
const MAX_FOTOHOEHE = 5000;
const PARALLELE_SEITEN = 3;

// Die Modi des Werkzeugs mit ihren Schaltern; der Zeichensatz bleibt bei der Vorgabe "auto".
const MODI = [
  { name: 'js-n0', schalter: ['-m', 'js', '-n', '0'] },
  { name: 'js-n3', schalter: ['-m', 'js', '-n', '3'] },
  { name: 'html', schalter: ['-m', 'html'] },
  { name: 'html-einzeilig', schalter: ['-m', 'html', '--ohne-zeilenumbruch'] },
  { name: 'html-ohne-kommentare', schalter: ['-m', 'html', '--kommentare-loeschen'] },
  { name: 'html-einzeilig-ohne-kommentare', schalter: ['-m', 'html', '--ohne-zeilenumbruch', '--kommentare-loeschen'] },
  { name: 'js2', schalter: ['-m', 'js2'] },
];

// Der Server liefert nur aus diesen Verzeichnissen der Arbeitskopie.
const VERZEICHNISSE = ['original', ...MODI.map((m) => m.name)];

const INHALTSTYPEN = {
  '.html': 'text/html', // ohne charset: die Seite entscheidet selbst, wie beim Öffnen einer Datei
  '.css': 'text/css',
  '.js': 'text/javascript',
  '.svg': 'image/svg+xml',
};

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
    for (const ab of eintrag.abweichungen || []) {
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

function umwandeln(cli, eingabe, schalter) {
  const r = spawnSync(cli, schalter, { input: eingabe, maxBuffer: 256 * 1024 * 1024 });
  if (r.error) return { fehler: String(r.error) };
  if (r.status !== 0) return { fehler: `Exit-Code ${r.status}: ${String(r.stderr).slice(0, 500)}` };
  return { ausgabe: r.stdout };
}

function serverStarten(wurzel, meldungen) {
  const server = http.createServer((anfrage, antwort) => {
    const pfad = decodeURIComponent(new URL(anfrage.url, 'http://127.0.0.1').pathname);
    const [, verzeichnis = '', datei = ''] = pfad.split('/');
    const kandidaten = [path.join(wurzel, verzeichnis, datei)];
    // Stilvorlagen, Skripte und Bilder liegen nur einmal neben den Originalen.
    if (!datei.endsWith('.html')) kandidaten.push(path.join(SEITEN, datei));
    const erlaubt = VERZEICHNISSE.includes(verzeichnis) && datei && !datei.startsWith('.');
    const gefunden = erlaubt && kandidaten.find((k) => fs.existsSync(k) && fs.statSync(k).isFile());
    if (!gefunden) {
      if (datei !== 'favicon.ico') meldungen.push(`nicht gefunden: ${pfad}`);
      antwort.writeHead(404).end();
      return;
    }
    antwort.writeHead(200, { 'Content-Type': INHALTSTYPEN[path.extname(gefunden)] || 'application/octet-stream' });
    antwort.end(fs.readFileSync(gefunden));
  });
  return new Promise((fertig) => server.listen(0, '127.0.0.1', () => fertig(server)));
}

// Läuft in der Seite: alles, was ein Besucher sieht oder anklickt, als einfache Daten.
function seiteAuslesen() {
  const basis = location.href.replace(/[^/]*$/, '');
  const relativ = (u) => (u.startsWith(basis) ? u.slice(basis.length) : u);
  const felder = [...document.querySelectorAll('input, textarea, select')]
    .filter((f) => f.type !== 'hidden')
    .map((f) => {
      if (f.tagName === 'SELECT') return [...f.selectedOptions].map((o) => o.text).join(', ');
      if (f.type === 'checkbox' || f.type === 'radio') return f.checked ? '[x]' : '[ ]';
      return f.value;
    });
  return {
    titel: document.title,
    text: document.documentElement.innerText,
    felder,
    ziele: [
      ...[...document.links].map((a) => 'Link ' + relativ(a.href)),
      ...[...document.images].map((b) => 'Bild ' + relativ(b.src)),
      ...[...document.forms].map((f) => 'Formular ' + relativ(f.action)),
    ],
    modus: document.compatMode,
    zeichensatz: document.characterSet,
    hoehe: document.documentElement.scrollHeight,
  };
}

async function aufnehmen(seite, adresse) {
  const skriptfehler = [];
  const merken = (f) => skriptfehler.push(String(f.message || f).split('\n')[0]);
  seite.on('pageerror', merken);
  try {
    await seite.goto(adresse, { waitUntil: 'load', timeout: 60000 });
    await seite.evaluate(() => document.fonts.ready.then(
      () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))));
    const daten = await seite.evaluate(seiteAuslesen);
    const hoehe = Math.max(1, Math.min(daten.hoehe, MAX_FOTOHOEHE));
    daten.bild = await seite.screenshot({
      fullPage: true, clip: { x: 0, y: 0, width: BREITE, height: hoehe }, animations: 'disabled', caret: 'hide',
    });
    daten.skriptfehler = skriptfehler;
    return daten;
  } finally {
    seite.off('pageerror', merken);
  }
}

// Weißraum wie ihn ein Leser wahrnimmt: Folgen von Leerzeichen und Tabulatoren zählen als eines,
// Zeilenanfang und -ende zählen nicht; Zeilenumbrüche und geschützte Leerzeichen bleiben.
function normalisieren(t) {
  return t.replace(/\r\n?/g, '\n').replace(/[ \t\f\v]+/g, ' ')
    .split('\n').map((z) => z.replace(/^ | $/g, '')).join('\n').replace(/^\n+|\n+$/g, '');
}

function sichtbarerText(d) {
  return normalisieren([`Titel: ${d.titel}`, d.text, ...d.felder.map((f) => `Feld: ${f}`)].join('\n'));
}

function ersteAbweichung(a, b) {
  let i = 0;
  while (i < a.length && a[i] === b[i]) i++;
  const aus = (t) => JSON.stringify(t.slice(Math.max(0, i - 40), i + 60));
  return `ab Zeichen ${i}: erwartet ${aus(a)}, erhalten ${aus(b)}`;
}

function bildAbweichung(pngA, pngB) {
  const a = PNG.sync.read(pngA);
  const b = PNG.sync.read(pngB);
  const breite = Math.min(a.width, b.width);
  const hoehe = Math.min(a.height, b.height);
  let anders = 0;
  for (let y = 0; y < hoehe; y++) {
    for (let x = 0; x < breite; x++) {
      const ia = (y * a.width + x) * 4;
      const ib = (y * b.width + x) * 4;
      if (Math.abs(a.data[ia] - b.data[ib]) > KANAL_TOLERANZ
        || Math.abs(a.data[ia + 1] - b.data[ib + 1]) > KANAL_TOLERANZ
        || Math.abs(a.data[ia + 2] - b.data[ib + 2]) > KANAL_TOLERANZ) anders++;
    }
  }
  // Was nur in einem der beiden Bilder vorkommt, weicht ganz ab.
  const gesamt = Math.max(a.width, b.width) * Math.max(a.height, b.height);
  return (anders + gesamt - breite * hoehe) / gesamt;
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
  for (const verzeichnis of VERZEICHNISSE) fs.mkdirSync(path.join(wurzel, verzeichnis));
  for (const name of namen) {
    const original = ERZEUGTE_SEITEN[name] ? ERZEUGTE_SEITEN[name]() : fs.readFileSync(path.join(SEITEN, name));
    fs.writeFileSync(path.join(wurzel, 'original', name), original);
    auftraege.push({ name, verzeichnis: 'original' });
    for (const modus of MODI) {
      const r = umwandeln(arg.cli, original, modus.schalter);
      if (r.fehler) {
        fehlschlaege.push(`${name} [${modus.name}]: Umwandlung fehlgeschlagen: ${r.fehler}`);
        continue;
      }
      fs.writeFileSync(path.join(wurzel, modus.name, name), r.ausgabe);
      auftraege.push({ name, verzeichnis: modus.name });
    }
  }

  const serverMeldungen = [];
  const server = await serverStarten(wurzel, serverMeldungen);
  const basis = `http://127.0.0.1:${server.address().port}`;
  const kontext = await chromium.launchPersistentContext(profil, {
    executablePath: CHROMIUM, headless: true, args: CHROMIUM_SCHALTER,
    viewport: { width: BREITE, height: HOEHE }, deviceScaleFactor: 1, locale: 'de-DE',
  });
  const nachAussen = [];
  await kontext.route('**/*', (route) => {
    const ziel = new URL(route.request().url());
    if (ziel.hostname === '127.0.0.1' || ziel.protocol === 'data:') return route.continue();
    nachAussen.push(route.request().url());
    return route.abort('blockedbyclient');
  });

  // Alle Seiten laden, einige Tabs parallel.
  const aufnahmen = new Map();
  let naechster = 0;
  const arbeiter = async () => {
    const seite = await kontext.newPage();
    while (naechster < auftraege.length) {
      const a = auftraege[naechster++];
      const schluessel = `${a.verzeichnis}/${a.name}`;
      try {
        aufnahmen.set(schluessel, await aufnehmen(seite, `${basis}/${a.verzeichnis}/${encodeURIComponent(a.name)}`));
      } catch (f) {
        fehlschlaege.push(`${a.name} [${a.verzeichnis}]: Laden fehlgeschlagen: ${f.message.split('\n')[0]}`);
      }
    }
    await seite.close();
  };
  await Promise.all(Array.from({ length: PARALLELE_SEITEN }, arbeiter));
  await kontext.close();
  server.close();

  const zaehler = { vergleiche: 0, textGleich: 0, textErklaert: 0, bildGleich: 0, bildErklaert: 0, quirks: 0, zeichensatz: 0, skriptfehler: 0 };
  const zeilen = [];
  for (const name of namen) {
    const orig = aufnahmen.get(`original/${name}`);
    if (!orig) continue;
    if (orig.skriptfehler.length) fehlschlaege.push(`${name}: schon das Original hat Skriptfehler: ${orig.skriptfehler.join('; ')}`);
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

      if (JSON.stringify(umg.ziele) !== JSON.stringify(orig.ziele)) {
        const i = orig.ziele.findIndex((z, k) => z !== umg.ziele[k]);
        const stelle = i < 0 ? orig.ziele.length : i;
        probleme.push(`Ziele (${orig.ziele.length} erwartet, ${umg.ziele.length} erhalten) ab Nr. ${stelle + 1}: ` +
          `erwartet ${JSON.stringify(orig.ziele[stelle] ?? null)}, erhalten ${JSON.stringify(umg.ziele[stelle] ?? null)}`);
      }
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

  const bericht = [zeilen.join('\n')];
  if (fehlschlaege.length) bericht.push('\nFehlgeschlagen:\n  ' + fehlschlaege.join('\n  '));
  bericht.push(`\nLaufzeit ${((Date.now() - beginn) / 1000).toFixed(1)} s, Einzelheiten in ${arg.ergebnisse}`);
  bericht.push(`Browser: ${zaehler.vergleiche} Vergleiche, Text gleich ${zaehler.textGleich}` +
    ` (erklärt abweichend ${zaehler.textErklaert}), Bild gleich ${zaehler.bildGleich}` +
    ` (erklärt abweichend ${zaehler.bildErklaert}), Quirks-Modus geändert ${zaehler.quirks},` +
    ` Zeichensatz geändert ${zaehler.zeichensatz},` +
    ` mit Skriptfehlern ${zaehler.skriptfehler}, Fehlschläge ${fehlschlaege.length}`);
  // ctest zeigt die Ausgabe nur bei Fehlschlag; der Bericht bleibt auch nach einem grünen Lauf.
  fs.writeFileSync(path.join(arg.ergebnisse, 'bericht.txt'), bericht.join('\n') + '\n');
  console.log(bericht.join('\n'));
  if (fehlschlaege.length) process.exitCode = 1;
}

main().catch((f) => {
  console.error(f);
  process.exit(1);
});
