// Start page behaviour: pick or drop a .orbelune package, ask the host to open it,
// then hand the window over to the tour page on the local server.

const bridge = window.__ORBELUNE__;
const { invoke } = bridge.core;

const openBtn = document.getElementById("openBtn");
const errorMsg = document.getElementById("errorMsg");
const dropZone = document.getElementById("dropZone");

const PACKAGE_EXTENSION = ".orbelune";

// The error line is the page's only feedback; it takes plain text so a message
// that happens to hold markup is shown, not parsed.
function showError(msg) {
  if (!msg) {
    errorMsg.textContent = "";
    errorMsg.hidden = true;
    return;
  }
  errorMsg.textContent = msg;
  errorMsg.hidden = false;
}

async function openTour(path) {
  showError("");
  console.log("Opening tour:", path);

  let result;
  try {
    result = await invoke("open_orbelune", { path });
  } catch (err) {
    console.error("open_orbelune failed:", err);
    showError("Impossible d'ouvrir cette visite : " + String(err));
    return;
  }

  console.log("Tour loaded:", result);
  document.title = result.project_name + " — Orbelune Viewer";
  // Navigating replaces the start page entirely; the tour brings its own title.
  window.location.href = result.viewer_url;
}

openBtn.addEventListener("click", async () => {
  showError("");

  let selected;
  try {
    selected = await invoke("plugin:dialog|open", {
      options: {
        title: "Ouvrir une visite Orbelune",
        multiple: false,
        directory: false,
        filters: [{ name: "Visite Orbelune", extensions: ["orbelune"] }],
      },
    });
  } catch (err) {
    console.error("Dialog open failed:", err);
    showError("Erreur d'ouverture : " + String(err));
    return;
  }

  console.log("Selected:", selected);
  // A cancelled dialog answers null: nothing to do, and the error line stays cleared.
  if (selected) {
    await openTour(selected);
  }
});

if (bridge.event) {
  const { listen } = bridge.event;

  listen("drag-drop", (event) => {
    dropZone.classList.remove("drop-zone-active");
    const paths = event?.payload?.paths ?? [];
    const tour = paths.find(
      (p) => typeof p === "string" && p.toLowerCase().endsWith(PACKAGE_EXTENSION),
    );
    if (tour !== undefined) {
      openTour(tour);
    } else if (paths.length > 0) {
      showError("Merci de déposer un fichier .orbelune");
    }
  });

  listen("drag-enter", () => {
    dropZone.classList.add("drop-zone-active");
  });

  listen("drag-leave", () => {
    dropZone.classList.remove("drop-zone-active");
  });
}

console.log("Orbelune Viewer start page loaded; bridge members:", Object.keys(bridge));
