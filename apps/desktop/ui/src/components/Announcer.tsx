/** The page's live region for outcomes said nowhere else; in the page from the start, so that each is heard. */
export function Announcer({ text }: { text: string }) {
  return (
    <div className="visually-hidden" role="status" data-announcer="">
      {text}
    </div>
  );
}
