// Kleine Helfer, die Testseiten über <script src> laden.
function helferDatum(teile) {
  return teile.join(".");
}
function helferListe(id, eintraege) {
  var ziel = document.getElementById(id);
  for (var i = 0; i < eintraege.length; i++) {
    var li = document.createElement("li");
    li.textContent = eintraege[i];
    ziel.appendChild(li);
  }
}
