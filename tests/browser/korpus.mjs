// Messung an echten Seiten: jede Seite (*.htm, *.html) eines Ordners wird in jedem Modus
// umgewandelt, Original und Ergebnis werden in Chromium geladen und wie im Browsertest
// verglichen (Text mit Titel und Feldern, Link-, Bild- und Formularziele, Dokumentmodus,
// Zeichensatz, Skriptfehler; ohne Bildschirmfotos). Erklärte Abweichungen gibt es hier nicht.
// Aufruf: node korpus.mjs PFAD/ZU/seitenmantel-cli ORDNER [--ergebnisse VERZ] [--modi M1,M2]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  MODI, alleAufnehmen, browserStarten, ersteAbweichung, serverStarten, sichtbarerText, umwandeln,
  zielAbweichung,
} from './browser.mjs';

// js mit -n 3 codiert nur anders, es bereinigt nicht anders; das misst der Browsertest.
const VORGABE_MODI = MODI.filter((m) => m.name !== 'js-n3');

function argumente(argv) {
  const a = { cli: null, ordner: null, ergebnisse: null, modi: VORGABE_MODI };
  const rest = [];
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--ergebnisse') a.ergebnisse = path.resolve(argv[++i]);
    else if (argv[i] === '--modi') {
      const namen = String(argv[++i]).split(',');
      a.modi = namen.map((n) => MODI.find((m) => m.name === n));
      const unbekannt = namen.filter((n, k) => !a.modi[k]);
      if (unbekannt.length) {
        console.error(`unbekannter Modus: ${unbekannt.join(', ')}; bekannt: ${MODI.map((m) => m.name).join(', ')}`);
        process.exit(2);
      }
    } else rest.push(argv[i]);
  }
  [a.cli, a.ordner] = rest;
  if (rest.length !== 2) {
    console.error('Aufruf: node korpus.mjs PFAD/ZU/seitenmantel-cli ORDNER [--ergebnisse VERZ] [--modi M1,M2]');
    process.exit(2);
  }
  return a;
}

// Zeichen -> Byte der Einbyte-Zeichensätze, in denen ein Browser UTF-8 als lateinische Zeichen
// liest: ISO-8859-1 mit den Abweichungen des jeweiligen Zeichensatzes. (TextDecoder in Node 20
// liest windows-1252 als ISO-8859-1, darum stehen die Abweichungen hier.)
function byteTabelle(abweichungen) {
  const tabelle = new Map();
  for (let b = 0; b < 256; b++) tabelle.set(abweichungen[b] ?? String.fromCharCode(b), b);
  return tabelle;
}
const EINBYTE = {
  'windows-1252': byteTabelle(Object.fromEntries([...'€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8dŽ\x8f\x90‘’“”•–—˜™š›œ\x9džŸ']
    .map((z, k) => [0x80 + k, z]))),
  'ISO-8859-15': byteTabelle({ 0xa4: '€', 0xa6: 'Š', 0xa8: 'š', 0xb4: 'Ž', 0xb8: 'ž', 0xbc: 'Œ', 0xbd: 'œ', 0xbe: 'Ÿ' }),
};

const UTF8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

// Der Text, den als Einbyte-Zeichensatz gelesenes UTF-8 hätte zeigen sollen: jede Zeichenfolge,
// deren Bytes ein gültiges UTF-8-Zeichen ergeben, wird zu diesem Zeichen. Alles andere bleibt,
// denn Entitäten wie &nbsp; stehen auch auf solchen Seiten schon richtig da.
function entstellungAufheben(text, zeichensatz) {
  const tabelle = EINBYTE[zeichensatz];
  if (!tabelle) return null;
  const byte = (z) => (z === undefined ? -1 : tabelle.get(z) ?? -1);
  let aus = '';
  for (let i = 0; i < text.length;) {
    const b = byte(text[i]);
    const laenge = b >= 0xc2 && b <= 0xf4 ? (b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4) : 1;
    const bytes = Array.from({ length: laenge }, (_, k) => byte(text[i + k]));
    if (laenge > 1 && bytes.slice(1).every((x) => x >= 0x80 && x <= 0xbf)) {
      try {
        aus += UTF8.decode(Uint8Array.from(bytes));
        i += laenge;
        continue;
      } catch {
        // überlang oder Ersatzzeichenbereich: kein UTF-8, das Zeichen bleibt
      }
    }
    aus += text[i++];
  }
  return aus;
}

// Skriptfehler der umgewandelten Seite, die das Original nicht (so oft) hat.
function neueFehler(original, umgewandelt) {
  const rest = [...original];
  return umgewandelt.filter((f) => {
    const k = rest.indexOf(f);
    if (k < 0) return true;
    rest.splice(k, 1);
    return false;
  });
}

// Jede Fassung liegt in einem eigenen Verzeichnis; wo eine Seite ihre eigene Adresse in Ziele
// oder Text schreibt (Teilen-Links, Zähler), soll das nicht als Abweichung zählen.
function ortAngleichen(d, basis, verzeichnis) {
  const paare = [[`${basis}/${verzeichnis}/`, `${basis}/seite/`]];
  paare.push(paare[0].map(encodeURIComponent));
  const angleichen = (t) => paare.reduce((r, [alt, neu]) => r.split(alt).join(neu), t);
  return {
    ...d, titel: angleichen(d.titel), text: angleichen(d.text), felder: d.felder.map(angleichen),
    ziele: d.ziele.map(angleichen),
  };
}

function vergleichen(orig, umg) {
  const origText = sichtbarerText(orig);
  const text = sichtbarerText(umg);
  const e = { textGleich: text === origText, repariert: false, gruende: [] };
  if (!e.textGleich && entstellungAufheben(origText, orig.zeichensatz) === text) {
    e.repariert = true;
  }
  if (!e.textGleich && !e.repariert) e.gruende.push(`Text ${ersteAbweichung(origText, text, 30)}`);
  const ziele = zielAbweichung(orig.ziele, umg.ziele);
  if (ziele) e.gruende.push(ziele);
  e.quirks = umg.modus !== orig.modus;
  if (e.quirks) e.gruende.push(`Dokumentmodus ${orig.modus} -> ${umg.modus}`);
  e.zeichensatz = umg.zeichensatz !== orig.zeichensatz && !e.repariert;
  if (e.zeichensatz) e.gruende.push(`Zeichensatz ${orig.zeichensatz} -> ${umg.zeichensatz}`);
  e.neueFehler = umg.skriptfehler.length > orig.skriptfehler.length;
  if (e.neueFehler) {
    const neu = neueFehler(orig.skriptfehler, umg.skriptfehler);
    e.gruende.push(`${umg.skriptfehler.length} Skriptfehler statt ${orig.skriptfehler.length}: ${neu.join('; ').slice(0, 200)}`);
  }
  return e;
}

function tabelle(zeilen) {
  const breiten = zeilen[0].map((_, s) => Math.max(...zeilen.map((z) => String(z[s]).length)));
  return zeilen.map((z) => z.map((w, s) => (s ? String(w).padStart(breiten[s]) : String(w).padEnd(breiten[s])))
    .join('  ')).join('\n');
}

async function main() {
  const arg = argumente(process.argv.slice(2));
  const beginn = Date.now();
  const namen = fs.readdirSync(arg.ordner).filter((d) => /\.html?$/i.test(d)
    && fs.statSync(path.join(arg.ordner, d)).isFile()).sort();
  if (!namen.length) {
    console.error(`keine Seiten (*.htm, *.html) in ${arg.ordner}`);
    process.exit(2);
  }
  const wurzel = fs.mkdtempSync(path.join(os.tmpdir(), 'seitenmantel-korpus-'));
  const profil = fs.mkdtempSync(path.join(os.tmpdir(), 'seitenmantel-profil-'));
  // Jedes Original wird zweimal geladen: was schon dabei schwankt, liegt nicht am Umwandeln.
  const verzeichnisse = ['original', 'nochmals', ...arg.modi.map((m) => m.name)];
  for (const v of verzeichnisse) fs.mkdirSync(path.join(wurzel, v));

  // Je Modus und Seite die Gründe, warum sie nicht wie das Original aussieht.
  const ergebnis = new Map(arg.modi.map((m) => [m.name, new Map()]));
  const auftraege = [];
  for (const name of namen) {
    const original = fs.readFileSync(path.join(arg.ordner, name));
    for (const verzeichnis of ['original', 'nochmals']) {
      fs.writeFileSync(path.join(wurzel, verzeichnis, name), original);
      auftraege.push({ name, verzeichnis });
    }
    for (const modus of arg.modi) {
      const r = umwandeln(arg.cli, original, modus.schalter);
      if (r.fehler) {
        ergebnis.get(modus.name).set(name, { gruende: [`Umwandlung fehlgeschlagen: ${r.fehler}`] });
        continue;
      }
      fs.writeFileSync(path.join(wurzel, modus.name, name), r.ausgabe);
      auftraege.push({ name, verzeichnis: modus.name });
    }
  }

  const server = await serverStarten({ wurzel, verzeichnisse, meldungen: [] });
  const basis = `http://127.0.0.1:${server.address().port}`;
  const { kontext } = await browserStarten(profil);
  // Feste Uhr und fester Zufall: Werbe- und Zählskripte schreiben in Original und Umwandlung
  // dieselben Adressen und Texte.
  await kontext.clock.setFixedTime(new Date('2026-12-16T12:00:00Z'));
  await kontext.addInitScript(() => {
    let s = 20261216;
    Math.random = () => {
      s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
      return s / 4294967296;
    };
  });
  const ladefehler = [];
  const aufnahmen = await alleAufnehmen(kontext, basis, auftraege, { mitBild: false, fehlschlaege: ladefehler });
  await kontext.close();
  server.close();

  for (const [schluessel, d] of aufnahmen) {
    aufnahmen.set(schluessel, ortAngleichen(d, basis, schluessel.slice(0, schluessel.indexOf('/'))));
  }
  const schwankend = [];
  for (const a of auftraege) {
    if (a.verzeichnis === 'original') continue;
    const orig = aufnahmen.get(`original/${a.name}`);
    const umg = aufnahmen.get(`${a.verzeichnis}/${a.name}`);
    let e;
    if (!orig) e = { gruende: ['Original lädt nicht'] };
    else if (!umg) e = { gruende: ['umgewandelte Seite lädt nicht'] };
    else e = vergleichen(orig, umg);
    if (a.verzeichnis === 'nochmals') {
      if (orig && umg && e.gruende.length) schwankend.push(`  ${a.name}\n    ${e.gruende.join('\n    ')}`);
    } else ergebnis.get(a.verzeichnis).set(a.name, e);
  }

  const kopf = ['Modus', 'Seiten', 'gleich', 'Text gleich', 'davon repariert', 'neue Skriptfehler',
    'Quirks geändert', 'Zeichensatz geändert', 'Ziele anders'];
  const zeilen = [kopf];
  const listen = [];
  for (const modus of arg.modi) {
    const werte = [...ergebnis.get(modus.name).values()];
    const zahl = (f) => werte.filter(f).length;
    const gleich = zahl((e) => !e.gruende.length);
    zeilen.push([modus.name, namen.length, `${gleich} (${((100 * gleich) / namen.length).toFixed(1)} %)`,
      zahl((e) => e.textGleich || e.repariert), zahl((e) => e.repariert), zahl((e) => e.neueFehler),
      zahl((e) => e.quirks), zahl((e) => e.zeichensatz), zahl((e) => e.gruende.some((g) => g.startsWith('Ziele')))]);
    const anders = [...ergebnis.get(modus.name)].filter(([, e]) => e.gruende.length);
    const reparierte = [...ergebnis.get(modus.name)].filter(([, e]) => e.repariert).map(([n]) => n);
    listen.push(`\n${modus.name}: ${anders.length} abweichend` +
      (reparierte.length ? `; repariert: ${reparierte.join(', ')}` : ''));
    for (const [name, e] of anders) listen.push(`  ${name}\n    ${e.gruende.join('\n    ')}`);
  }
  const bericht = [tabelle(zeilen), ...listen];
  if (schwankend.length) {
    bericht.push(`\nSchon das Original sieht beim zweiten Laden anders aus (${schwankend.length}):`, ...schwankend);
  }
  if (ladefehler.length) bericht.push('\nLadefehler:\n  ' + ladefehler.join('\n  '));
  bericht.push(`\n${namen.length} Seiten aus ${arg.ordner}, ${arg.modi.length} Modi, ` +
    `Laufzeit ${((Date.now() - beginn) / 1000).toFixed(1)} s`);
  console.log(bericht.join('\n'));

  // Auf Wunsch bleiben Texte und Umwandlungen zum Nachsehen liegen; die Seiten sind fremde
  // Inhalte und gehören nicht ins Repository.
  if (arg.ergebnisse) {
    fs.rmSync(arg.ergebnisse, { recursive: true, force: true });
    fs.mkdirSync(arg.ergebnisse, { recursive: true });
    for (const a of auftraege) {
      const d = aufnahmen.get(`${a.verzeichnis}/${a.name}`);
      const stamm = path.join(arg.ergebnisse, `${a.name}.${a.verzeichnis}`);
      if (d) fs.writeFileSync(`${stamm}.txt`, sichtbarerText(d));
      if (ergebnis.has(a.verzeichnis)) fs.copyFileSync(path.join(wurzel, a.verzeichnis, a.name), `${stamm}.html`);
    }
    fs.writeFileSync(path.join(arg.ergebnisse, 'bericht.txt'), bericht.join('\n') + '\n');
  }
  fs.rmSync(wurzel, { recursive: true, force: true });
  fs.rmSync(profil, { recursive: true, force: true });
}

main().catch((f) => {
  console.error(f);
  process.exit(1);
});
