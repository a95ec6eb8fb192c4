// The player's loader, run before its runtime starts, in a page and under node.
//
// It reads the site's manifest (site.json: the files to put into the page's file system, the
// sounds served beside the page and the flags the site adds), fetches those files, mounts the
// data folder on IndexedDB (a page) and starts the player with its flags: a page's come from
// its address's parameters (?autoplay=1&transcript=console&dt=0.0167 …), node's from its
// command line.
Module.noInitialRun = true;

(function () {
  const isNode = typeof process == "object" && typeof window == "undefined";
  const dataDir = "/data";
  // Flags that take no value: "?headless=1" is "--headless".
  const bare = new Set(["headless", "until-idle", "watch"]);

  function message(text) {
    if (isNode) return;
    const box = document.getElementById("message");
    if (!box) return;
    box.textContent = text;
    box.hidden = false;
  }
  Module.ksMessage = message;

  function read(name) {
    if (isNode) {
      const path = require("path").join(__dirname, name);
      return Promise.resolve(new Uint8Array(require("fs").readFileSync(path)));
    }
    return fetch(name).then((response) => {
      if (!response.ok) throw new Error(name + ": HTTP " + response.status);
      return response.arrayBuffer().then((bytes) => new Uint8Array(bytes));
    });
  }

  function makeParents(path) {
    const parts = path.split("/").slice(1, -1);
    let folder = "";
    for (const part of parts) {
      folder += "/" + part;
      try {
        FS.mkdir(folder);
      } catch (e) {}
    }
  }

  function pageFlags(site) {
    const flags = ["--data-dir", dataDir];
    const params = new URLSearchParams(location.search);
    const pending = [];
    params.forEach((value, name) => {
      if (name == "transcript" && value == "console") flags.push("--transcript=-");
      else if (name == "input") {
        // A script of input steps, relative to the page.
        const path = "/input/" + value.replace(/[^A-Za-z0-9._-]/g, "_");
        pending.push(read(value).then((bytes) => {
          makeParents(path);
          FS.writeFile(path, bytes);
        }));
        flags.push("--input=" + path);
      } else if (bare.has(name)) flags.push("--" + name);
      else flags.push("--" + name + "=" + value);
    });
    if (!params.has("screen")) {
      const canvas = Module.canvas;
      flags.push("--screen=" + Math.max(1, canvas.clientWidth) + "x" + Math.max(1, canvas.clientHeight));
    }
    return Promise.all(pending).then(() => (site.flags || []).concat(flags));
  }

  // The data folder on IndexedDB: loaded before the start, copied back after every commit and
  // when the page is hidden. A browser that refuses its storage gets a game without saves.
  function mountStore() {
    FS.mkdir(dataDir);
    if (isNode) return Promise.resolve();
    return new Promise((resolve) => {
      const refuse = (why) => {
        message("Saves are off: this browser does not let the page keep data (" + why + "). " +
                "The game plays, but nothing is kept after the page closes.");
        Module.ksPersist = null;
        resolve();
      };
      try {
        if (typeof indexedDB == "undefined" || !indexedDB) return refuse("no IndexedDB");
        FS.mount(IDBFS, {}, dataDir);
      } catch (e) {
        return refuse(String(e));
      }
      FS.syncfs(true, (error) => {
        if (error) {
          try {
            FS.unmount(dataDir);
          } catch (e) {}
          return refuse(String(error));
        }
        let running = false, again = false;
        Module.ksPersist = () => {
          if (running) {
            again = true;
            return;
          }
          running = true;
          FS.syncfs(false, (error) => {
            running = false;
            if (error) refuse(String(error));
            else if (again) {
              again = false;
              Module.ksPersist && Module.ksPersist();
            }
          });
        };
        const onHide = () => Module.ksPersist && Module.ksPersist();
        document.addEventListener("visibilitychange", () => {
          if (document.visibilityState == "hidden") onHide();
        });
        window.addEventListener("pagehide", onHide);
        resolve();
      });
    });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    Module.addRunDependency("kamishibai-site");
    read("site.json")
        .then((bytes) => JSON.parse(new TextDecoder().decode(bytes)))
        .then((site) => {
          Module.ksSite = site;
          // The sounds are served beside the page and fetched when first played: the game finds
          // each by an empty file of its name.
          for (const name of site.sounds || []) {
            const path = "/res/sounds/" + name;
            makeParents(path);
            FS.writeFile(path, new Uint8Array(0));
          }
          return Promise.all(site.files.map((file) => read(file.name).then((bytes) => {
            makeParents(file.path);
            FS.writeFile(file.path, bytes);
          })));
        })
        .then(mountStore)
        .then(() => (isNode ? (Module.ksSite.flags || []).concat(process.argv.slice(2))
                            : pageFlags(Module.ksSite)))
        .then((flags) => {
          Module.ksFlags = flags;
          Module.removeRunDependency("kamishibai-site");
        })
        .catch((e) => {
          message("The game could not be loaded: " + e.message);
          console.error("kamishibai: " + e.message);
          if (isNode) process.exit(1);
        });
  });
  Module.onRuntimeInitialized = () => Module.callMain(Module.ksFlags);
  // For tests and figures: when the first frame ran (milliseconds after navigation), and how
  // many frames have run.
  Module.ksFrames = 0;
  Module.postMainLoop = () => {
    if (Module.ksFrames++ == 0) Module.ksFirstFrame = performance.now();
  };
  Module.printErr = (text) => {
    console.error(text);
    if (text.startsWith("kamishibai: ")) message(text.slice("kamishibai: ".length));
  };
})();
