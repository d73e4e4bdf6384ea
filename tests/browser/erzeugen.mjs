// Erzeugt die beiden großen Testseiten, statt Hunderte Kilobyte ins Repository zu legen.
// Der Zufall ist fest geseedet: jeder Lauf liefert dieselben Bytes.

function zufall(start) {
  let s = start >>> 0;
  return (n) => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s % n;
  };
}

const WOERTER = ('Gemeinde Rathaus Bürger Straße Brücke Fährhaus Schützenfest Kirchweih Bäckerei ' +
  'Gärtnerei Förderverein Jugendfeuerwehr Ortsbeirat Sitzung Haushalt Spielplatz Radweg ' +
  'Wasserleitung Friedhof Grundschule Kindergarten Sportplatz Turnhalle Wochenmarkt Dorfladen ' +
  'Sanierung Übergabe Ehrenamt Satzung Beschluss Antrag Zuschuss Haltestelle Öffnungszeit ' +
  'wurde wird haben sollen beschlossen vorgestellt einstimmig gemeinsam kurzfristig nächste ' +
  'im am vom zum für über unter mit ohne und oder aber auch noch schon').split(' ');

function satz(z) {
  const n = 6 + z(10);
  const w = [];
  for (let i = 0; i < n; i++) w.push(WOERTER[z(WOERTER.length)]);
  w[0] = w[0][0].toUpperCase() + w[0].slice(1);
  return w.join(' ') + '.';
}

// Lange Gemeindeseite über 200 KB, Windows-1252, CR LF, mit allem, was kleine Seiten so haben.
function grosseSeite() {
  const z = zufall(20261215);
  const teile = [];
  teile.push('<!DOCTYPE html>', '<html lang="de">', '<head>',
    '<meta charset="windows-1252">', '<title>Amtsblatt der Gemeinde Mühlbach – Jahrgang 2026</title>',
    '<link rel="stylesheet" href="stil.css">', '<style>',
    '/* Spalten des Inhaltsverzeichnisses */', '.verzeichnis { columns: 3; font-size: 13px; }',
    'h2 { margin-top: 28px; }', '</style>', '<script>',
    '// Nummer der Ausgabe, nur zur Anzeige', 'var ausgabe = 49;', '</script>', '</head>', '<body>',
    '<h1>Amtsblatt der Gemeinde Mühlbach</h1>',
    '<p>Ausgabe <script>document.write(ausgabe);</script> &middot; Jahrgang 2026</p>',
    '<div class="verzeichnis">');
  for (let k = 1; k <= 140; k++) teile.push(`<a href="#abschnitt${k}">Abschnitt ${k}</a><br>`);
  teile.push('</div>');
  for (let k = 1; k <= 140; k++) {
    teile.push(`<h2 id="abschnitt${k}">${k}. ${satz(z).slice(0, -1)}</h2>`);
    teile.push(`<!-- Abschnitt ${k}, Vorlage ${z(1000)} -->`);
    for (let a = 0; a < 3; a++) {
      const saetze = [];
      for (let s = 0; s < 5; s++) saetze.push(satz(z));
      teile.push('<p>' + saetze.join(' ') + '</p>');
    }
    if (k % 4 === 0) {
      teile.push('<table class="liste">', '<tr><th>Posten</th><th>Betrag&nbsp;&euro;</th></tr>');
      for (let r = 0; r < 6; r++) teile.push(`<tr><td>${WOERTER[z(WOERTER.length)]}</td><td>${z(90000) / 100}</td></tr>`);
      teile.push('</table>');
    }
    if (k % 5 === 0) {
      teile.push(`<p><a href="dokumente.php?abschnitt=${k}&amp;format=pdf">Beschluss als PDF</a> ` +
        `<img src="punkt.svg" alt="" width="12" height="12"> <a href="#abschnitt1">nach oben</a></p>`);
    }
  }
  teile.push('<p>Herausgeber: Gemeinde Mühlbach &ndash; Verantwortlich: Der Bürgermeister.</p>', '</body>', '</html>', '');
  return Buffer.from(teile.join('\r\n'), 'latin1');
}

// Seite mit einem einzeiligen, minifizierten Skript von weit über 100 KB, das eine Tabelle baut.
// Das Skript enthält bewusst weder Kommentarzeichen noch Schrägstrich-Paare.
function minifizierteSeite() {
  const z = zufall(4711);
  const daten = [];
  for (let i = 0; i < 3000; i++) {
    daten.push(`{n:"Artikel ${i}",p:${100 + z(9900)},k:"K${z(12)}",v:${z(2) === 1}}`);
  }
  const skript = 'var d=[' + daten.join(',') + '];' +
    '(function(){var t=document.getElementById("tab"),s=0,v=0,i,r,c,f=function(x){return (x*0.01).toFixed(2).replace(".",",")};' +
    'for(i=0;i<d.length;i++){s+=d[i].p;if(d[i].v){v++}}' +
    'for(i=0;i<25;i++){r=t.insertRow(-1);c=r.insertCell(-1);c.textContent=d[i].n;c=r.insertCell(-1);c.textContent=d[i].k;' +
    'c=r.insertCell(-1);c.textContent=f(d[i].p)+" \\u20ac";c.className=d[i].v?"da":"weg"}' +
    'document.getElementById("summe").textContent=d.length+" Artikel, "+v+" vorr\\u00e4tig, Gesamtwert "+f(s)+" \\u20ac"})();';
  const html = ['<!DOCTYPE html>', '<html lang="de">', '<head>', '<meta charset="utf-8">',
    '<title>Lagerbestand</title>', '<link rel="stylesheet" href="stil.css">',
    '<style>.da{color:#060}.weg{color:#a00}</style>', '</head>', '<body>',
    '<h1>Lagerbestand</h1>', '<p id="summe">wird berechnet</p>',
    '<table class="liste" id="tab"><tr><th>Artikel</th><th>Kategorie</th><th>Preis</th></tr></table>',
    '<script>' + skript + '</script>', '</body>', '</html>', ''].join('\n');
  return Buffer.from(html, 'utf8');
}

export const ERZEUGTE_SEITEN = {
  'gross.html': grosseSeite,
  'minifiziert.html': minifizierteSeite,
};
