// Was der Browsertest (vergleich.mjs) und die Messung an echten Seiten (korpus.mjs) teilen:
// Umwandeln mit seitenmantel-cli, Ausliefern, Laden in Chromium und der Vergleich dessen, was
// ein Besucher sieht. Beide sollen Seiten genau gleich beurteilen.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';

const CHROMIUM = process.env.SEITENMANTEL_CHROMIUM || '/usr/bin/chromium';
const CHROMIUM_SCHALTER = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// Zwei Bildschirmfotos gelten als gleich, wenn höchstens dieser Anteil der Bildpunkte abweicht.
// Gleiches DOM rendert in derselben Chromium-Instanz pixelgleich; der Spielraum (160 Punkte bei
// 1000 x 800) fängt nur Kantenglättung ab, ein verschobener Absatz liegt weit darüber.
export const BILD_SCHWELLE = 0.0002;
// Ein Bildpunkt weicht ab, wenn sich ein Farbkanal um mehr als diesen Wert unterscheidet.
const KANAL_TOLERANZ = 8;
const BREITE = 1000;
const HOEHE = 800;
// Sehr lange Seiten werden nur bis hierher fotografiert; ihr Text wird trotzdem ganz verglichen.
const MAX_FOTOHOEHE = 5000;
const PARALLELE_SEITEN = 3;

// Die Modi des Werkzeugs mit ihren Schaltern; der Zeichensatz bleibt bei der Vorgabe "auto".
export const MODI = [
  { name: 'js-n0', schalter: ['-m', 'js', '-n', '0'] },
  { name: 'js-n3', schalter: ['-m', 'js', '-n', '3'] },
  { name: 'html', schalter: ['-m', 'html'] },
  { name: 'html-einzeilig', schalter: ['-m', 'html', '--ohne-zeilenumbruch'] },
  { name: 'html-ohne-kommentare', schalter: ['-m', 'html', '--kommentare-loeschen'] },
  { name: 'html-einzeilig-ohne-kommentare', schalter: ['-m', 'html', '--ohne-zeilenumbruch', '--kommentare-loeschen'] },
  { name: 'js2', schalter: ['-m', 'js2'] },
  { name: 'mail', schalter: ['-m', 'mail'] },
];

const INHALTSTYPEN = {
  '.html': 'text/html', // ohne charset: die Seite entscheidet selbst, wie beim Öffnen einer Datei
  '.htm': 'text/html',
  '.css': 'text/css',
  '.js': 'text/javascript',
  '.svg': 'image/svg+xml',
};

export function umwandeln(cli, eingabe, schalter) {
  const r = spawnSync(cli, schalter, { input: eingabe, maxBuffer: 256 * 1024 * 1024 });
  if (r.error) return { fehler: String(r.error) };
  if (r.status !== 0) return { fehler: `Exit-Code ${r.status}: ${String(r.stderr).slice(0, 500)}` };
  return { ausgabe: r.stdout };
}

// Liefert wurzel/VERZEICHNIS/DATEI aus, nur für die genannten Verzeichnisse. Was keine Seite ist,
// darf auch aus nebenDateien kommen: Stilvorlagen, Skripte und Bilder liegen nur einmal dort.
// kopfzeilen(datei) gibt weitere Kopfzeilen der Antwort, etwa eine Content Security Policy, wie
// sie der Server einer Seite schickt; sie gelten für das Original und jede Umwandlung.
export function serverStarten({ wurzel, verzeichnisse, nebenDateien = null, meldungen, kopfzeilen = () => ({}) }) {
  const server = http.createServer((anfrage, antwort) => {
    const pfad = decodeURIComponent(new URL(anfrage.url, 'http://127.0.0.1').pathname);
    const [, verzeichnis = '', datei = ''] = pfad.split('/');
    const kandidaten = [path.join(wurzel, verzeichnis, datei)];
    if (nebenDateien && !/\.html?$/.test(datei)) kandidaten.push(path.join(nebenDateien, datei));
    const erlaubt = verzeichnisse.includes(verzeichnis) && datei && !datei.startsWith('.');
    const gefunden = erlaubt && kandidaten.find((k) => fs.existsSync(k) && fs.statSync(k).isFile());
    if (!gefunden) {
      if (datei !== 'favicon.ico') meldungen.push(`nicht gefunden: ${pfad}`);
      antwort.writeHead(404).end();
      return;
    }
    antwort.writeHead(200, {
      'Content-Type': INHALTSTYPEN[path.extname(gefunden).toLowerCase()] || 'application/octet-stream',
      ...kopfzeilen(datei),
    });
    antwort.end(fs.readFileSync(gefunden));
  });
  return new Promise((fertig) => server.listen(0, '127.0.0.1', () => fertig(server)));
}

// Chromium mit festem Fenster; jede Anfrage, die nicht an den eigenen Server geht, wird
// abgewiesen und in nachAussen vermerkt.
export async function browserStarten(profil) {
  const kontext = await chromium.launchPersistentContext(profil, {
    executablePath: CHROMIUM, headless: true, args: CHROMIUM_SCHALTER,
    viewport: { width: BREITE, height: HOEHE }, deviceScaleFactor: 1, locale: 'de-DE',
  });
  const nachAussen = [];
  await kontext.route('**/*', (route) => {
    // Chromium fragt auch Adressen an, die Node nicht zerlegen kann; die gehen nie zum Server.
    const ziel = URL.canParse(route.request().url()) ? new URL(route.request().url()) : {};
    if (ziel.hostname === '127.0.0.1' || ziel.protocol === 'data:') return route.continue();
    nachAussen.push(route.request().url());
    return route.abort('blockedbyclient');
  });
  return { kontext, nachAussen };
}

// Läuft in der Seite: alles, was ein Besucher sieht oder anklickt, als einfache Daten.
function seiteAuslesen() {
  const basis = location.href.replace(/[^/]*$/, '');
  const relativ = (u) => (u.startsWith(basis) ? u.slice(basis.length) : u);
  // Ein Formularfeld namens "action" verdeckt form.action.
  const formularZiel = Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, 'action').get;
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
      ...[...document.forms].map((f) => 'Formular ' + relativ(formularZiel.call(f))),
    ],
    modus: document.compatMode,
    zeichensatz: document.characterSet,
    hoehe: document.documentElement.scrollHeight,
  };
}

// Chromium meldet jedes Skript, Bild oder Stylesheet, das eine Content Security Policy abweist,
// als Fehler in der Konsole; die Seite selbst bekommt davon keinen Skriptfehler.
const RICHTLINIE = /Content Security Policy/;

async function aufnehmen(seite, adresse, mitBild) {
  const skriptfehler = [];
  const richtlinie = [];
  const merken = (f) => skriptfehler.push(String(f.message || f).split('\n')[0]);
  const konsole = (m) => {
    if (m.type() === 'error' && RICHTLINIE.test(m.text())) richtlinie.push(m.text().split('\n')[0]);
  };
  seite.on('pageerror', merken);
  seite.on('console', konsole);
  try {
    await seite.goto(adresse, { waitUntil: 'load', timeout: 60000 });
    await seite.evaluate(() => document.fonts.ready.then(
      () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))));
    const daten = await seite.evaluate(seiteAuslesen);
    if (mitBild) {
      const hoehe = Math.max(1, Math.min(daten.hoehe, MAX_FOTOHOEHE));
      daten.bild = await seite.screenshot({
        fullPage: true, clip: { x: 0, y: 0, width: BREITE, height: hoehe }, animations: 'disabled', caret: 'hide',
      });
    }
    daten.skriptfehler = skriptfehler;
    daten.richtlinie = richtlinie;
    return daten;
  } finally {
    seite.off('pageerror', merken);
    seite.off('console', konsole);
  }
}

// Lädt jeden Auftrag {name, verzeichnis} in einigen Tabs parallel; Ergebnis unter
// "verzeichnis/name". Was nicht lädt, landet mit Grund in fehlschlaege.
export async function alleAufnehmen(kontext, basis, auftraege, { mitBild, fehlschlaege }) {
  const aufnahmen = new Map();
  let naechster = 0;
  const arbeiter = async () => {
    const seite = await kontext.newPage();
    while (naechster < auftraege.length) {
      const a = auftraege[naechster++];
      const schluessel = `${a.verzeichnis}/${a.name}`;
      try {
        aufnahmen.set(schluessel, await aufnehmen(seite, `${basis}/${a.verzeichnis}/${encodeURIComponent(a.name)}`, mitBild));
      } catch (f) {
        fehlschlaege.push(`${a.name} [${a.verzeichnis}]: Laden fehlgeschlagen: ${f.message.split('\n')[0]}`);
      }
    }
    await seite.close();
  };
  await Promise.all(Array.from({ length: PARALLELE_SEITEN }, arbeiter));
  return aufnahmen;
}

// Weißraum wie ihn ein Leser wahrnimmt: Folgen von Leerzeichen und Tabulatoren zählen als eines,
// Zeilenanfang und -ende zählen nicht; Zeilenumbrüche und geschützte Leerzeichen bleiben.
function normalisieren(t) {
  return t.replace(/\r\n?/g, '\n').replace(/[ \t\f\v]+/g, ' ')
    .split('\n').map((z) => z.replace(/^ | $/g, '')).join('\n').replace(/^\n+|\n+$/g, '');
}

export function sichtbarerText(d) {
  return normalisieren([`Titel: ${d.titel}`, d.text, ...d.felder.map((f) => `Feld: ${f}`)].join('\n'));
}

export function ersteAbweichung(a, b, umfeld = 40) {
  let i = 0;
  while (i < a.length && a[i] === b[i]) i++;
  const aus = (t) => JSON.stringify(t.slice(Math.max(0, i - umfeld), i + umfeld * 1.5));
  return `ab Zeichen ${i}: erwartet ${aus(a)}, erhalten ${aus(b)}`;
}

// Die erste Stelle, an der sich zwei Listen von Link-, Bild- und Formularzielen unterscheiden.
export function zielAbweichung(erwartet, erhalten) {
  if (JSON.stringify(erhalten) === JSON.stringify(erwartet)) return null;
  const i = erwartet.findIndex((z, k) => z !== erhalten[k]);
  const stelle = i < 0 ? erwartet.length : i;
  return `Ziele (${erwartet.length} erwartet, ${erhalten.length} erhalten) ab Nr. ${stelle + 1}: ` +
    `erwartet ${JSON.stringify(erwartet[stelle] ?? null)}, erhalten ${JSON.stringify(erhalten[stelle] ?? null)}`;
}

export function bildAbweichung(pngA, pngB) {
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
